// File routines over the Win32 API: every file the program opens is an
// existing one, opened for reading and writing and shared for both, so the
// user may keep the target open in a viewer meanwhile.

#include <windows.h>

#include <algorithm>
#include <vector>

#include "patch/file_routines.h"

namespace {

HANDLE Win32Handle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kMostPerCall = 1u << 30;

class Win32FileRoutines final : public FileRoutines {
 public:
  FileHandle Open(const std::string& name) override {
    const HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) RaiseFileError(static_cast<int>(GetLastError()));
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

  void Close(FileHandle file) override {
    if (!CloseHandle(Win32Handle(file))) RaiseFileError(static_cast<int>(GetLastError()));
  }

  bool CopyWholeFile(const std::string& from, const std::string& to) override {
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
  }

  bool RemoveFile(const std::string& name) override { return DeleteFileA(name.c_str()) != 0; }

  bool FileExists(const std::string& name) override { return FileSize(name).has_value(); }

  std::optional<std::uint64_t> FileSize(const std::string& name) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return std::nullopt;
    }
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }

  std::string ProgramPath() override {
    std::vector<char> path(MAX_PATH);
    for (;;) {
      const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (length == 0) return {};
      if (length < path.size()) return std::string(path.data(), length);
      path.resize(path.size() * 2);
    }
  }
};

}  // namespace

FileRoutines& SystemFileRoutines() {
  static Win32FileRoutines routines;
  return routines;
}
