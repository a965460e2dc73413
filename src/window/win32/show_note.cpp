#include "window/win32/show_note.h"

namespace {

int BoxOwnedBy(HWND owner, const std::string& text, UINT buttons) {
  std::string caption(static_cast<std::size_t>(GetWindowTextLengthA(owner)) + 1, '\0');
  caption.resize(static_cast<std::size_t>(GetWindowTextA(owner, caption.data(), static_cast<int>(caption.size()))));
  return MessageBoxA(owner, text.c_str(), caption.c_str(), buttons | MB_SETFOREGROUND);
}

}  // namespace

void ShowNoteOwnedBy(HWND owner, const std::string& text) { BoxOwnedBy(owner, text, MB_OK); }

bool AskQuestionOwnedBy(HWND owner, const std::string& text) {
  return BoxOwnedBy(owner, text, MB_YESNO | MB_DEFBUTTON2) == IDYES;
}
