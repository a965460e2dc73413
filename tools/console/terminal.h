#pragma once
// Whether a stream goes to a terminal the user watches, where a progress
// line may be drawn over itself; never for a file, a pipe or a null
// device. The asking is the system's: posix/posix_terminal.cpp,
// win32/win32_terminal.cpp.

#include <cstdio>

bool IsTerminal(std::FILE* stream);
