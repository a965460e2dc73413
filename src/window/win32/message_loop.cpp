#include "window/win32/message_loop.h"

int RunMessageLoop(HWND form1) {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (IsWindow(form1) && IsDialogMessageA(form1, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}
