#pragma once
// What shows that a file changed while pakwright read or copied it: its
// size and the times of its last write and of its last change.

#include <windows.h>

#include <cstdint>

struct ContentState {
  std::int64_t size;
  std::int64_t written;
  std::int64_t changed;
  bool operator==(const ContentState&) const = default;
};

inline bool StateOf(HANDLE file, ContentState& state) {
  LARGE_INTEGER size{};
  FILE_BASIC_INFO times{};
  if (!GetFileSizeEx(file, &size) || !GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times)) {
    return false;
  }
  state = {size.QuadPart, times.LastWriteTime.QuadPart, times.ChangeTime.QuadPart};
  return true;
}
