#pragma once
// The window's message loop: runs until Form1 has been closed and returns
// the program's exit code. Tab and the arrow keys move between controls.

#include <windows.h>

int RunMessageLoop(HWND form1);
