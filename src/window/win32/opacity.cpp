#include "window/win32/opacity.h"

namespace {

using SetLayeredWindowAttributesFunction = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

SetLayeredWindowAttributesFunction LookUpSetLayeredWindowAttributes() {
  HMODULE user32 = GetModuleHandleA("user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<SetLayeredWindowAttributesFunction>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetLayeredWindowAttributes")));
}

}  // namespace

void ApplyOpacity(HWND window, std::uint8_t opacity) {
  const auto setAttributes = LookUpSetLayeredWindowAttributes();
  if (setAttributes == nullptr || window == nullptr) return;

  const LONG_PTR exStyle = GetWindowLongPtrA(window, GWL_EXSTYLE);
  if (opacity < 255) {
    if ((exStyle & WS_EX_LAYERED) == 0) SetWindowLongPtrA(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    setAttributes(window, 0, opacity, LWA_ALPHA);
  } else if ((exStyle & WS_EX_LAYERED) != 0) {
    // An ordinary window again: no off-screen copy of it is kept.
    SetWindowLongPtrA(window, GWL_EXSTYLE, exStyle & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  }
}
