#include "window/win32/show_note.h"

void ShowNoteOwnedBy(HWND owner, const std::string& text) {
  std::string caption(static_cast<std::size_t>(GetWindowTextLengthA(owner)) + 1, '\0');
  caption.resize(static_cast<std::size_t>(GetWindowTextA(owner, caption.data(), static_cast<int>(caption.size()))));
  MessageBoxA(owner, text.c_str(), caption.c_str(), MB_OK | MB_SETFOREGROUND);
}
