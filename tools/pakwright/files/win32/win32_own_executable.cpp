/*
 * Finds the running executable's path, doubling the buffer until it fits.
 */
#include "files/own_executable.h"

#include <windows.h>

#include <string>

std::optional<std::filesystem::path> OwnExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::nullopt;
    // A cut path reports the whole buffer size, so only a smaller length is complete.
    if (length < path.size()) return std::filesystem::path(path.substr(0, length));
    path.resize(path.size() * 2);
  }
}
