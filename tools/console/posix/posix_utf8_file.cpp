/*
 * Passes names to the C library byte for byte.
 */
#include "console/utf8_file.h"

std::FILE* OpenUtf8(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

// On POSIX this removes an empty directory too.
bool RemoveUtf8(const std::string& path) { return std::remove(path.c_str()) == 0; }
