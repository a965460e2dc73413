/*
 * Widens UTF-8 names to UTF-16 for the C runtime's wide calls.
 */
#include "console/utf8_file.h"

#include <cwchar>

#include "console/win32/wide_text.h"

std::FILE* OpenUtf8(const std::string& path, const char* mode) {
  // Both temporary strings live until _wfopen returns.
  return _wfopen(WideFromUtf8(path).c_str(), WideFromUtf8(mode).c_str());
}

bool RemoveUtf8(const std::string& path) { return _wremove(WideFromUtf8(path).c_str()) == 0; }
