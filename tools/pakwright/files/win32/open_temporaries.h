#pragma once
// The Win32 side's addition to interrupt_cleanup.h: the handle of a
// temporary file while it is being written. A file still open only goes
// when its last handle closes, and the folder made for it, not empty until
// then, would stay; so an interrupt closes the handle first.

#include <windows.h>

#include <string>

// Notes the open handle of a marked temporary file.
void NoteOpenTemporary(const std::string& path, HANDLE file);

// Closes the handle noted for path (never twice: an interrupt may have
// closed it already). The result of CloseHandle, or TRUE when it was closed.
BOOL CloseOpenTemporary(const std::string& path, HANDLE file);
