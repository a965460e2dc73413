#include "files/interrupt_cleanup.h"
#include "files/win32/open_temporaries.h"

#include <windows.h>

#include <string>
#include <vector>

#include "console/win32/wide_text.h"
#include "refusal.h"

namespace {

// Windows tells a console program of Ctrl+C, Ctrl+Break and its console
// closing on a thread of its own, while the program goes on. The handler
// takes the lock the program holds while it marks a name or holds
// interrupts, removes what is marked and ends the program as Ctrl+C ends
// it; the program's thread never gets the lock back.
CRITICAL_SECTION lock;
bool installed = false;

struct Marked {
  std::wstring path;
  bool folder;
  bool marked;
  HANDLE open;  // while it is being written
};
// A make writes four files, each with a temporary and a kept old one, and
// the folders for them; far fewer than this. Slots are never reused, so
// the folders stay in the order they were made.
constexpr std::size_t kSlots = 64;
std::vector<Marked> slots;

// The exit code of a console program ended by Ctrl+C.
constexpr UINT kControlCExit = 0xC000013A;

BOOL WINAPI RemoveMarkedAndEnd(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  EnterCriticalSection(&lock);
  // A temporary file still being written is closed first: it then goes at
  // once, and leaves its folder empty.
  for (const Marked& slot : slots) {
    if (!slot.marked || slot.folder) continue;
    if (slot.open != INVALID_HANDLE_VALUE) CloseHandle(slot.open);
    DeleteFileW(slot.path.c_str());
  }
  // Innermost folder first; a folder someone else filled stays.
  for (auto slot = slots.rbegin(); slot != slots.rend(); ++slot) {
    if (slot->marked && slot->folder) RemoveDirectoryW(slot->path.c_str());
  }
  ExitProcess(kControlCExit);
}

void Install() {
  InitializeCriticalSection(&lock);
  slots.reserve(kSlots);
  installed = true;
  SetConsoleCtrlHandler(RemoveMarkedAndEnd, TRUE);
}

}  // namespace

void MarkForRemovalOnInterrupt(const std::string& path, bool folder) {
  if (!installed) Install();
  // Made before the lock is taken, so that the handler never waits on an
  // allocation.
  Marked slot{WideFromUtf8(path), folder, true, INVALID_HANDLE_VALUE};
  EnterCriticalSection(&lock);
  if (slots.size() == kSlots) {
    LeaveCriticalSection(&lock);
    throw InternalError("too many temporary files to keep track of");
  }
  slots.push_back(std::move(slot));
  LeaveCriticalSection(&lock);
}

void UnmarkForRemovalOnInterrupt(const std::string& path) {
  if (!installed) return;
  const std::wstring name = WideFromUtf8(path);
  EnterCriticalSection(&lock);
  for (Marked& slot : slots) {
    if (slot.marked && slot.path == name) slot.marked = false;
  }
  LeaveCriticalSection(&lock);
}

void NoteOpenTemporary(const std::string& path, HANDLE file) {
  const std::wstring name = WideFromUtf8(path);
  EnterCriticalSection(&lock);
  for (Marked& slot : slots) {
    if (slot.marked && slot.path == name) slot.open = file;
  }
  LeaveCriticalSection(&lock);
}

BOOL CloseOpenTemporary(const std::string& path, HANDLE file) {
  if (!installed) return CloseHandle(file);
  const std::wstring name = WideFromUtf8(path);
  EnterCriticalSection(&lock);
  for (Marked& slot : slots) {
    if (slot.open == file && slot.path == name) slot.open = INVALID_HANDLE_VALUE;
  }
  // Under the lock: an interrupt closes it either before or not at all.
  const BOOL closed = CloseHandle(file);
  LeaveCriticalSection(&lock);
  return closed;
}

InterruptsHeld::InterruptsHeld() {
  if (!installed) Install();
  // The lock is the thread's own: holds may nest.
  EnterCriticalSection(&lock);
}

InterruptsHeld::~InterruptsHeld() { LeaveCriticalSection(&lock); }
