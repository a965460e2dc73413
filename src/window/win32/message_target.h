#pragma once
// Windows of our own classes hand their messages to a MessageTarget: the
// object that created them. The window procedure is shared and guarded.

#include <windows.h>

class MessageTarget {
 public:
  virtual ~MessageTarget() = default;
  // Return DefWindowProcA's answer for messages left alone.
  virtual LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Registers the class on first use. The background is the button face.
void RegisterTargetClass(HINSTANCE instance, const char* className, HICON icon, HICON smallIcon);

// Creates a window of a class registered above; its messages go to target
// from WM_NCCREATE on. Returns null on failure.
HWND CreateTargetWindow(HINSTANCE instance, const char* className, MessageTarget& target,
                        DWORD exStyle, DWORD style, const char* text, int left, int top,
                        int width, int height, HWND parent, int id);
