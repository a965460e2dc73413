#pragma once
// The files a patch program looks for beside it, named after it (its name
// without the extension, as the program works it out): "dist/fix.exe" has
// its music in "dist/fix.xm" and its information text in "dist/fix.txt".
// The page that runs it in a browser is named the same way.

#include <string>

inline constexpr const char* kMusicExtension = ".xm";
inline constexpr const char* kTextExtension = ".txt";
inline constexpr const char* kPageExtension = ".html";

std::string SideFileName(const std::string& programPath, const std::string& extension);
