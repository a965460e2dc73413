#pragma once
// PatchName: the program's file name without its folder and extension. It
// is the window caption and the base name of the side files.

#include <string>

// The extension is everything from the last "." of the file name (see
// file_name.h) on; a name without "." stays whole.
std::string PatchNameOf(const std::string& programPath);

// The side files are PatchName with these extensions, in the working
// directory: the information text and the music.
inline constexpr const char* kInfoTextFileExtension = ".txt";
inline constexpr const char* kMusicFileExtension = ".xm";
