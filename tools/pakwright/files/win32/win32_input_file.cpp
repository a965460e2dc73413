#include "files/input_file.h"

#include <windows.h>

#include "console/win32/wide_text.h"
#include "files/win32/content_state.h"
#include "files/win32/last_reason.h"
#include "refusal.h"

namespace {

[[noreturn]] void CannotRead(const std::string& path, const std::string& reason) {
  throw Refusal("cannot read " + path + ": " + reason);
}

// A file mapped while pakwright works on it. Windows lets no program cut
// a file short while a view of it is mapped, so the view always holds the
// file's bytes; one written meanwhile counts as changed. The file stays
// open, shared for reading, writing and deleting as a reader should, for
// its state to be compared.
struct Guard {
  bool active;
  void* view;
  HANDLE file;
  ContentState opened;
  const InputFile* input;
};
// A make maps two inputs at once; far fewer than this.
constexpr int kGuards = 16;
Guard guards[kGuards];

// Closes the handle unless it is handed on.
struct OwnedHandle {
  HANDLE handle;
  ~OwnedHandle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

// ReadFile takes 32-bit counts.
constexpr std::size_t kStep = std::size_t{1} << 20;

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path) {
  const std::wstring name = WideFromUtf8(path);
  OwnedHandle file{CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE) CannotRead(path, LastReason());
  BY_HANDLE_FILE_INFORMATION information{};
  const DWORD type = GetFileType(file.handle);
  if (type == FILE_TYPE_DISK) {
    if (!GetFileInformationByHandle(file.handle, &information)) CannotRead(path, LastReason());
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) CannotRead(path, "Is a directory");
  }
  ContentState opened{};
  if (type == FILE_TYPE_DISK && !StateOf(file.handle, opened)) CannotRead(path, LastReason());
  if (type == FILE_TYPE_DISK && opened.size > 0) {
    int slot = 0;
    while (slot < kGuards && guards[slot].active) ++slot;
    const HANDLE section =
        slot < kGuards ? CreateFileMappingW(file.handle, nullptr, PAGE_READONLY, 0, 0, nullptr) : nullptr;
    void* const view = section != nullptr ? MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0) : nullptr;
    // The view keeps the mapping alive.
    if (section != nullptr) CloseHandle(section);
    if (view != nullptr) {
      guards[slot] = {true, view, file.handle, opened, this};
      file.handle = INVALID_HANDLE_VALUE;
      guard_ = slot;
      bytes_ = ByteSpan(static_cast<const std::uint8_t*>(view), static_cast<std::size_t>(opened.size));
      return;
    }
  }
  // Not mappable (a pipe, a device, an empty file): read it to its end.
  for (;;) {
    const std::size_t have = copy_.size();
    copy_.resize(have + kStep);
    DWORD got = 0;
    const BOOL read = ReadFile(file.handle, copy_.data() + have, static_cast<DWORD>(kStep), &got, nullptr);
    copy_.resize(have + got);
    if (!read) {
      if (GetLastError() == ERROR_BROKEN_PIPE) break;  // the writing end closed: the end of a pipe
      CannotRead(path, LastReason());
    }
    if (got == 0) break;
  }
  if (type == FILE_TYPE_DISK) {
    // An empty file, or one the system would not map: read once, so only
    // its state after the reading is to be compared.
    ContentState after{};
    if (!StateOf(file.handle, after) || after != opened || copy_.size() != static_cast<std::size_t>(opened.size)) {
      CannotRead(path, "it changed while it was read");
    }
  }
  bytes_ = ByteSpan(copy_.data(), copy_.size());
}

InputFile::~InputFile() {
  if (guard_ < 0) return;
  Guard& guard = guards[guard_];
  guard.active = false;
  UnmapViewOfFile(guard.view);
  CloseHandle(guard.file);
}

void InputFile::RefuseIfChanged() const {
  if (guard_ < 0) return;
  const Guard& guard = guards[guard_];
  ContentState now{};
  if (!StateOf(guard.file, now) || now != guard.opened) CannotRead(path_, "it changed while it was read");
}

void RefuseChangedInputs() {
  for (const Guard& guard : guards) {
    if (guard.active) guard.input->RefuseIfChanged();
  }
}
