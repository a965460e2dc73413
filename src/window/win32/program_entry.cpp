// The program: builds Form1 (which runs its start-up), shows it and runs
// the message loop until it closes. No argument is read.
#include <windows.h>

#include "patch/file_routines.h"
#include "window/win32/form1_win32.h"
#include "window/win32/last_chance_report.h"
#include "window/win32/message_loop.h"
#include "window/win32/win32_form1_system.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  InstallLastChanceReport();
  try {
    Win32Form1System system;
    Win32Form1 form1(instance, system, SystemFileRoutines());
    form1.Show();
    return RunMessageLoop(form1.Handle());
  } catch (...) {
    ShowLastChanceReport();
  }
}
