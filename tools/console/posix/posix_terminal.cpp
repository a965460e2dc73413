/*
 * Asks isatty about the descriptor beneath a C stream.
 */
#include "console/terminal.h"

#include <unistd.h>

// isatty also returns 0 on error, which gives false here.
bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }
