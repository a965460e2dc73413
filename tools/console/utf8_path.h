#pragma once
// The tools hold every path as UTF-8. A std::filesystem::path made from a
// plain string takes it in the system's narrow encoding, which on Windows
// is the ANSI code page and loses any name outside it; these convert
// through UTF-8 on every system (on POSIX they change nothing).

#include <filesystem>
#include <string>

std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string Utf8FromPath(const std::filesystem::path& path);
