#include "files/temporary_file.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <vector>

#include "console/utf8_path.h"
#include "console/win32/wide_text.h"
#include "files/win32/content_state.h"
#include "files/interrupt_cleanup.h"
#include "files/win32/open_temporaries.h"
#include "files/win32/last_reason.h"

namespace fs = std::filesystem;

namespace {

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW's headers lack.
constexpr DWORD kQuotaExceeded = 1295;

// WriteFile and ReadFile take 32-bit counts.
constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

std::wstring Wide(const std::string& path) { return WideFromUtf8(path); }

[[noreturn]] void CannotWrite(const std::string& path, DWORD error) {
  const std::string reason = SystemReason(static_cast<int>(error));
  const std::string message = "cannot write " + path + ": " + reason;
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL || error == kQuotaExceeded) {
    throw NoRoomRefusal(message, reason);
  }
  throw Refusal(message);
}

// "dist/.fix.exe.k3Xz9q": beside the file, hidden where a dot hides a name,
// never the name of a file the user keeps there.
std::string TemporaryName(const std::string& path) {
  // Seeded from the clock and the process: a name some file has already is
  // passed over (CREATE_NEW), so the names need only differ from run to run,
  // and the system's random source would first load a DLL of its own
  // (advapi32: some milliseconds under Wine, in every run).
  static std::mt19937 random = [] {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    std::seed_seq seed{static_cast<std::uint32_t>(now.QuadPart), static_cast<std::uint32_t>(now.QuadPart >> 32),
                       static_cast<std::uint32_t>(GetCurrentProcessId())};
    return std::mt19937(seed);
  }();
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const fs::path target = PathFromUtf8(path);
  std::string name = ".";
  name.append(Utf8FromPath(target.filename())).push_back('.');
  for (int i = 0; i < 6; ++i) name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
  return Utf8FromPath(target.parent_path() / PathFromUtf8(name));
}

// A new, empty file of our own beside path, marked for removal on an
// interrupt; its name comes back in temporary. Shared for deletion, so
// that an interrupt can take it while it is being written.
HANDLE MakeTemporary(const std::string& path, std::string& temporary) {
  // Held, so that the file is never there unmarked.
  const InterruptsHeld held;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryName(path);
    const HANDLE file = CreateFileW(Wide(temporary).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      MarkForRemovalOnInterrupt(temporary, false);
      NoteOpenTemporary(temporary, file);
      return file;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  CannotWrite(path, GetLastError());
}

// Ends a temporary that failed: the handle closed, the file gone.
[[noreturn]] void Abandon(HANDLE file, const std::string& temporary, const std::string& path, DWORD error) {
  CloseOpenTemporary(temporary, file);
  RemoveTemporary(temporary);
  CannotWrite(path, error);
}

// Writes all the bytes, from offset on where one is given, else where the
// file pointer stands; 0, or the error that stopped it.
DWORD PutAll(HANDLE file, const std::uint8_t* bytes, std::size_t size,
             std::optional<std::uint64_t> offset = std::nullopt) {
  for (std::size_t done = 0; done < size;) {
    DWORD put = 0;
    const auto ask = static_cast<DWORD>(std::min(size - done, kMostPerCall));
    OVERLAPPED at{};
    if (offset) {
      const std::uint64_t where = *offset + done;
      at.Offset = static_cast<DWORD>(where);
      at.OffsetHigh = static_cast<DWORD>(where >> 32);
    }
    if (!WriteFile(file, bytes + done, ask, &put, offset ? &at : nullptr) || put == 0) {
      return put == 0 && GetLastError() == ERROR_SUCCESS ? ERROR_DISK_FULL : GetLastError();
    }
    done += put;
  }
  return 0;
}

void WriteAll(HANDLE file, const std::uint8_t* bytes, std::size_t size, const std::string& temporary,
              const std::string& path) {
  if (const DWORD error = PutAll(file, bytes, size)) Abandon(file, temporary, path, error);
}

// A temporary being written, as its writer sees it; a failure refuses,
// and whoever made the file removes it.
class TemporaryParts final : public PartWriter {
 public:
  TemporaryParts(HANDLE file, const std::string& path) : file_(file), path_(path) {}
  void Append(ByteSpan bytes) override {
    if (const DWORD error = PutAll(file_, bytes.data(), bytes.size())) CannotWrite(path_, error);
  }
  void Overwrite(std::uint64_t offset, ByteSpan bytes) override {
    if (const DWORD error = PutAll(file_, bytes.data(), bytes.size(), offset)) CannotWrite(path_, error);
    // A write at an offset moves the file pointer there: back to the end,
    // where the next part goes.
    if (!SetFilePointerEx(file_, LARGE_INTEGER{}, nullptr, FILE_END)) CannotWrite(path_, GetLastError());
  }

 private:
  HANDLE file_;
  const std::string& path_;
};

void CloseWritten(HANDLE file, const std::string& temporary, const std::string& path) {
  if (!FlushFileBuffers(file)) Abandon(file, temporary, path, GetLastError());
  if (!CloseOpenTemporary(temporary, file)) {
    const DWORD error = GetLastError();
    RemoveTemporary(temporary);
    CannotWrite(path, error);
  }
}

// A name for a file kept aside that no file has yet.
std::string UnusedNameBeside(const std::string& path) {
  std::string name;
  const HANDLE file = MakeTemporary(path, name);
  CloseOpenTemporary(name, file);
  RemoveTemporary(name);
  return name;
}

bool Exists(const std::string& path, DWORD& attributes) {
  attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES;
}

// One rename, replacing or not, through to the disk before it returns.
bool Move(const std::string& from, const std::string& to, bool replace) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                     MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0)) != 0;
}

}  // namespace

std::string WriteTemporaryBeside(const std::string& path, FileMode,
                                 const std::function<void(PartWriter&)>& write) {
  // Windows gives a program no mode of its own: a new file gets what its
  // folder gives every new file.
  std::string temporary;
  const HANDLE file = MakeTemporary(path, temporary);
  try {
    TemporaryParts parts(file, path);
    write(parts);
  } catch (...) {
    CloseOpenTemporary(temporary, file);
    RemoveTemporary(temporary);
    throw;
  }
  CloseWritten(file, temporary, path);
  return temporary;
}

std::string CopyToTemporaryBeside(const std::string& path, const std::string& from) {
  const HANDLE source = CreateFileW(Wide(from).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (source == INVALID_HANDLE_VALUE) throw Refusal("cannot read " + from + ": " + LastReason());
  BY_HANDLE_FILE_INFORMATION information{};
  ContentState before{};
  if (GetFileType(source) != FILE_TYPE_DISK || !GetFileInformationByHandle(source, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !StateOf(source, before)) {
    CloseHandle(source);
    throw Refusal("cannot read " + from + ": it is not a file");
  }
  std::string temporary;
  HANDLE copy = INVALID_HANDLE_VALUE;
  try {
    copy = MakeTemporary(path, temporary);
  } catch (...) {
    CloseHandle(source);
    throw;
  }
  std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
  std::int64_t copied = 0;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      const std::string reason = LastReason();
      CloseHandle(source);
      CloseOpenTemporary(temporary, copy);
      RemoveTemporary(temporary);
      throw Refusal("cannot read " + from + ": " + reason);
    }
    if (got == 0) break;
    try {
      WriteAll(copy, buffer.data(), got, temporary, path);
    } catch (...) {
      CloseHandle(source);
      throw;
    }
    copied += got;
  }
  ContentState after{};
  const bool unchanged = StateOf(source, after) && after == before && copied == before.size;
  CloseHandle(source);
  if (!unchanged) {
    CloseOpenTemporary(temporary, copy);
    RemoveTemporary(temporary);
    throw Refusal("cannot read " + from + ": it changed while it was read");
  }
  // The attributes the file had, but never read-only: the copy is still
  // to be written.
  const DWORD kept = information.dwFileAttributes &
                     (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  if (!CloseOpenTemporary(temporary, copy)) {
    const DWORD error = GetLastError();
    RemoveTemporary(temporary);
    CannotWrite(path, error);
  }
  if (kept != 0 && !SetFileAttributesW(Wide(temporary).c_str(), kept)) {
    const DWORD error = GetLastError();
    RemoveTemporary(temporary);
    CannotWrite(path, error);
  }
  return temporary;
}

Renamed RenameTemporary(const std::string& temporary, const std::string& path) {
  Renamed renamed;
  const auto fail = [&](DWORD error) {
    renamed.failure = SystemReason(static_cast<int>(error));
    return renamed;
  };
  // What the copy's changes wrote must be on the disk before it has the name.
  const HANDLE file = CreateFileW(Wide(temporary).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fail(GetLastError());
  const bool synced = FlushFileBuffers(file) != 0;
  const DWORD syncError = GetLastError();
  CloseHandle(file);
  if (!synced) return fail(syncError);

  DWORD attributes = 0;
  if (!Exists(path, attributes)) {
    // New: it must stay new; a file made there meanwhile is not replaced unseen.
    if (Move(temporary, path, false)) {
      UnmarkForRemovalOnInterrupt(temporary);
      return renamed;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return RenameTemporary(temporary, path);
    return fail(error);
  }
  // Only a file is replaced, even one that has become something else
  // since it was checked.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return fail(ERROR_DIRECTORY);
  // A file another program holds without letting it be deleted can be
  // neither replaced nor given up by a second name: found before the
  // second name is made, which would then stay.
  const HANDLE replaceable = CreateFileW(Wide(path).c_str(), DELETE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (replaceable == INVALID_HANDLE_VALUE) return fail(GetLastError());
  CloseHandle(replaceable);
  // The old file gets a second name first, then the new one replaces it
  // in one step: at no moment is the name missing.
  std::string kept = UnusedNameBeside(path);
  MarkForRemovalOnInterrupt(kept, false);
  if (CreateHardLinkW(Wide(kept).c_str(), Wide(path).c_str(), nullptr)) {
    if (!Move(temporary, path, true)) {
      const DWORD error = GetLastError();
      RemoveTemporary(kept);
      return fail(error);
    }
  } else {
    // A file system without hard links (FAT): the old file steps aside
    // first, for a moment in which the name is missing.
    if (!Move(path, kept, false)) {
      const DWORD error = GetLastError();
      UnmarkForRemovalOnInterrupt(kept);
      return fail(error);
    }
    if (!Move(temporary, path, false)) {
      const DWORD error = GetLastError();
      Move(kept, path, false);
      UnmarkForRemovalOnInterrupt(kept);
      return fail(error);
    }
  }
  UnmarkForRemovalOnInterrupt(temporary);
  renamed.kept = kept;
  return renamed;
}

bool PutBack(const Renamed& renamed, const std::string& path) {
  if (renamed.kept.empty()) return DeleteFileW(Wide(path).c_str()) != 0;
  if (!Move(renamed.kept, path, true)) return false;
  UnmarkForRemovalOnInterrupt(renamed.kept);
  return true;
}

void RemoveTemporary(const std::string& temporary) {
  DeleteFileW(Wide(temporary).c_str());
  UnmarkForRemovalOnInterrupt(temporary);
}
