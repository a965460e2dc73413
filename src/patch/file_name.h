#pragma once
// The file name of a path: what the messages show of the program and the
// target, and what PatchName is made from.

#include <string>

// The part after the last "\", "/" or ":" ("C:\Tools\fix.exe" and
// "C:fix.exe" both give "fix.exe"), as Windows itself splits a path; the
// whole text when there is none.
std::string FileNameOf(const std::string& path);
