#pragma once
// C streams by UTF-8 name: fopen takes the system's narrow encoding, which
// on Windows is the ANSI code page. The opening is the system's:
// posix/posix_utf8_file.cpp, win32/win32_utf8_file.cpp.

#include <cstdio>
#include <string>

// As std::fopen; nullptr with errno set when it cannot.
std::FILE* OpenUtf8(const std::string& path, const char* mode);
// As std::remove; false when it cannot.
bool RemoveUtf8(const std::string& path);
