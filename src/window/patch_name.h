#pragma once
// PatchName: the program's file name without its folder and extension. It
// is the window caption and the base name of the side files.

#include <string>

// The extension is everything from the last "." of the file name on; a
// name without "." stays whole. Both "\" and "/" separate folders.
std::string PatchNameOf(const std::string& programPath);

// The file name without its folder ("C:\Tools\fix.exe" gives "fix.exe").
std::string FileNameOf(const std::string& path);
