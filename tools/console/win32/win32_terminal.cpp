#include "console/terminal.h"

#include <io.h>
#include <windows.h>

// Only a console has a console mode: the C runtime's isatty says yes for
// the null device and any other character device too.
bool IsTerminal(std::FILE* stream) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}
