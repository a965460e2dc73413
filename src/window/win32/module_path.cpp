#include "window/win32/module_path.h"

#include <windows.h>

std::string ModulePath() {
  // Grows the buffer until the path fits: a long path must not be cut.
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}
