// The program: builds Form1 (which runs its start-up), shows it and runs
// the message loop until it closes. No argument is read.
#include <windows.h>

#include <commctrl.h>

#include "patch/file_routines.h"
#include "window/win32/form1_win32.h"
#include "window/win32/last_chance_report.h"
#include "window/win32/message_loop.h"
#include "window/win32/win32_form1_system.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  InstallLastChanceReport();
  // The manifest asks for the themed common controls; older systems create
  // them only once they have been initialised.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  int exitCode = 0;
  try {
    Win32Form1System system;
    Win32Form1 form1(instance, system, SystemFileRoutines());
    form1.Show();
    exitCode = RunMessageLoop(form1.Handle());
  } catch (...) {
    ShowLastChanceReport();
  }
  // The music plays on its own thread until the process ends: nothing
  // stops it, so nothing may be torn down under it either. ExitProcess ends
  // that thread before any of the program's static objects go.
  ExitProcess(static_cast<UINT>(exitCode));
}
