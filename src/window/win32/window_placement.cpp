/*
 * Finds the monitor under the mouse pointer and moves the window, size unchanged, to the middle of
 * its work area.
 */
#include "window/win32/window_placement.h"

void CentreOnMouseMonitor(HWND window) {
  POINT pointer{0, 0};
  GetCursorPos(&pointer);
  MONITORINFO monitor{};
  // GetMonitorInfoA fails unless cbSize is set beforehand.
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoA(MonitorFromPoint(pointer, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;

  RECT outer{};
  GetWindowRect(window, &outer);
  const RECT& area = monitor.rcWork;
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  // A 600-wide window on a 1920-wide area starts 660 in.
  const int left = area.left + (area.right - area.left - width) / 2;
  const int top = area.top + (area.bottom - area.top - height) / 2;
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
