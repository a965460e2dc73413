#include "files/input_file.h"

#include <windows.h>

#include <algorithm>

#include "console/win32/wide_text.h"
#include "files/win32/win32_reason.h"
#include "refusal.h"

namespace {

[[noreturn]] void CannotRead(const std::string& path, const std::string& reason) {
  throw Refusal("cannot read " + path + ": " + reason);
}

// ReadFile takes 32-bit counts.
constexpr std::size_t kStep = std::size_t{1} << 20;

}  // namespace

InputFile::InputFile(const std::string& path) {
  const std::wstring name = WideFromUtf8(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CannotRead(path, "Is a directory");
  }
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) CannotRead(path, LastReason());
  const auto fail = [&] {
    const std::string reason = LastReason();
    CloseHandle(file);
    CannotRead(path, reason);
  };
  LARGE_INTEGER size{};
  if (GetFileType(file) == FILE_TYPE_DISK) {
    if (!GetFileSizeEx(file, &size)) fail();
    if (size.QuadPart > 0) {
      const HANDLE section = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
      if (section != nullptr) {
        void* const view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0);
        CloseHandle(section);
        if (view != nullptr) {
          mapping_ = view;
          mappedSize_ = static_cast<std::size_t>(size.QuadPart);
          bytes_ = ByteSpan(static_cast<const std::uint8_t*>(view), mappedSize_);
          CloseHandle(file);
          return;
        }
      }
    }
  }
  for (;;) {
    const std::size_t have = copy_.size();
    copy_.resize(have + kStep);
    DWORD got = 0;
    const BOOL read = ReadFile(file, copy_.data() + have, static_cast<DWORD>(kStep), &got, nullptr);
    copy_.resize(have + got);
    if (!read) {
      if (GetLastError() == ERROR_BROKEN_PIPE) break;  // the writing end closed: the end of a pipe
      fail();
    }
    if (got == 0) break;
  }
  CloseHandle(file);
  bytes_ = ByteSpan(copy_.data(), copy_.size());
}

InputFile::~InputFile() {
  if (mapping_ != nullptr) UnmapViewOfFile(mapping_);
}
