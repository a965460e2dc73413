#pragma once
// Placing Form1 on the screen.

#include <windows.h>

// Centres the window on the work area of the monitor that holds the mouse
// pointer, or of the primary monitor when none does.
void CentreOnMouseMonitor(HWND window);
