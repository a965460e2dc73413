// File routines over the Win32 API: every file the program opens is an
// existing one, opened for reading and writing and shared for both, so the
// user may keep the target open in a viewer meanwhile.

#include "patch/win32/win32_file_routines.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

HANDLE Win32Handle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kMostPerCall = 1u << 30;

// What a name holds, as far as a copy onto it could change it.
struct FileStamp {
  std::uint64_t size;
  std::uint64_t created;
  std::uint64_t written;
  bool operator==(const FileStamp&) const = default;
};

std::uint64_t Ticks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The attributes of an existing name; nothing for a missing one or a folder.
std::optional<WIN32_FILE_ATTRIBUTE_DATA> FileAttributes(const std::wstring& name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  return data;
}

std::uint64_t SizeOf(const WIN32_FILE_ATTRIBUTE_DATA& data) {
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Nothing for a missing name or a folder.
std::optional<FileStamp> StampOf(const std::wstring& name) {
  const auto data = FileAttributes(name);
  if (!data) return std::nullopt;
  return FileStamp{SizeOf(*data), Ticks(data->ftCreationTime), Ticks(data->ftLastWriteTime)};
}

// Every name goes to the system as UTF-16, taken from the code page the
// routines were made for, as the system's "A" functions take the ANSI one.
class Win32FileRoutines final : public FileRoutines {
 public:
  explicit Win32FileRoutines(UINT codePage) : codePage_(codePage) {}

  FileHandle Open(const std::string& name) override {
    open_.reserve(open_.size() + 1);
    const HANDLE file = CreateFileW(Wide(name).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) RaiseFileError(static_cast<int>(GetLastError()));
    open_.push_back(file);
    return reinterpret_cast<FileHandle>(file);
  }

  void Seek(FileHandle file, std::uint64_t position) override {
    LARGE_INTEGER distance;
    distance.QuadPart = static_cast<LONGLONG>(position);
    if (!SetFilePointerEx(Win32Handle(file), distance, nullptr, FILE_BEGIN)) {
      RaiseFileError(static_cast<int>(GetLastError()));
    }
  }

  void ReadExact(FileHandle file, void* buffer, std::size_t count) override {
    if (ReadUpTo(file, buffer, count) != count) RaiseFileError(kEndOfFile);
  }

  std::size_t ReadUpTo(FileHandle file, void* buffer, std::size_t count) override {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
      DWORD got = 0;
      const DWORD ask = static_cast<DWORD>(std::min(count - done, kMostPerCall));
      if (!ReadFile(Win32Handle(file), bytes + done, ask, &got, nullptr)) RaiseFileError(kEndOfFile);
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  void Write(FileHandle file, const void* buffer, std::size_t count) override {
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
      DWORD put = 0;
      const DWORD ask = static_cast<DWORD>(std::min(count - done, kMostPerCall));
      if (!WriteFile(Win32Handle(file), bytes + done, ask, &put, nullptr) || put == 0) {
        RaiseFileError(kDiskFull);
      }
      done += put;
    }
  }

  std::uint64_t Length(FileHandle file) override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(Win32Handle(file), &size)) RaiseFileError(static_cast<int>(GetLastError()));
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  void SetLength(FileHandle file, std::uint64_t length) override {
    Seek(file, length);
    if (!SetEndOfFile(Win32Handle(file))) RaiseFileError(static_cast<int>(GetLastError()));
  }

  void Close(FileHandle file) override {
    // The handle is gone whatever CloseHandle answers.
    open_.erase(std::remove(open_.begin(), open_.end(), Win32Handle(file)), open_.end());
    if (!CloseHandle(Win32Handle(file))) RaiseFileError(static_cast<int>(GetLastError()));
  }

  void CloseAll() override {
    for (const HANDLE file : open_) CloseHandle(file);
    open_.clear();
  }

  bool CopyWholeFile(const std::string& from, const std::string& to) override {
    const std::wstring destination = Wide(to);
    const std::optional<FileStamp> before = StampOf(destination);
    if (CopyFileW(Wide(from).c_str(), destination.c_str(), FALSE)) return true;
    // A copy that failed part-way may leave the cut-off file behind, which
    // a user could later trust as whole: it goes. A destination the copy
    // never reached (the source missing, the destination read-only or in
    // use) is still the user's earlier file, unchanged in size and times,
    // and stays. Comparing the two looks keeps CopyFile itself, with
    // everything it carries over, and needs no room for a second copy on
    // a disk that is nearly full.
    const std::optional<FileStamp> after = StampOf(destination);
    if (after && after != before) DeleteFileW(destination.c_str());
    return false;
  }

  bool RemoveFile(const std::string& name) override { return DeleteFileW(Wide(name).c_str()) != 0; }

  bool FileExists(const std::string& name) override { return FileSize(name).has_value(); }

  std::optional<std::uint64_t> FileSize(const std::string& name) override {
    const auto data = FileAttributes(Wide(name));
    if (!data) return std::nullopt;
    return SizeOf(*data);
  }

  std::string ProgramPath() override {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
      const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (length == 0) return {};
      if (length < path.size()) return Narrow(path.data(), static_cast<int>(length));
      path.resize(path.size() * 2);
    }
  }

 private:
  std::wstring Wide(const std::string& name) const {
    const int size = static_cast<int>(name.size());
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(codePage_, 0, name.data(), size, nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(codePage_, 0, name.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
  }

  std::string Narrow(const wchar_t* name, int size) const {
    std::string narrow(
        static_cast<std::size_t>(WideCharToMultiByte(codePage_, 0, name, size, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(codePage_, 0, name, size, narrow.data(), static_cast<int>(narrow.size()), nullptr, nullptr);
    return narrow;
  }

  UINT codePage_;
  // The handles Open gave out and Close has not taken back.
  std::vector<HANDLE> open_;
};

}  // namespace

FileRoutines& Win32FileRoutinesFor(FileNames names) {
  // One set for each, each keeping its own open files.
  static Win32FileRoutines ansi(CP_ACP);
  static Win32FileRoutines utf8(CP_UTF8);
  return names == FileNames::Utf8 ? utf8 : ansi;
}

FileRoutines& SystemFileRoutines() { return Win32FileRoutinesFor(FileNames::Ansi); }
