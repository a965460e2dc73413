#include "window/win32/message_target.h"

#include "window/win32/callback_guard.h"

namespace {

LRESULT CALLBACK TargetWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* target = reinterpret_cast<MessageTarget*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (target == nullptr || LastChanceReportBegun()) return DefWindowProcA(window, message, wParam, lParam);
  return GuardCallback([&] { return target->OnMessage(window, message, wParam, lParam); });
}

}  // namespace

void RegisterTargetClass(HINSTANCE instance, const char* className, HICON icon, HICON smallIcon) {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExA(instance, className, &existing)) return;

  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = TargetWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon;
  windowClass.hIconSm = smallIcon;
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = className;
  RegisterClassExA(&windowClass);
}

HWND CreateTargetWindow(HINSTANCE instance, const char* className, MessageTarget& target,
                        DWORD exStyle, DWORD style, const char* text, int left, int top,
                        int width, int height, HWND parent, int id) {
  return CreateWindowExA(exStyle, className, text, style, left, top, width, height, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, &target);
}
