#pragma once
// Every callback that the system calls into our window layer (window
// procedures, timer ticks) runs its body through GuardCallback. A C++
// exception cannot unwind through the system's frames between the message
// loop and the window procedure, so whatever a handler raises is caught at
// that boundary and handed over to the last-chance report, which ends the
// program.

#include <windows.h>

#include "window/win32/last_chance_report.h"

template <class Body>
LRESULT GuardCallback(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    ShowLastChanceReport();
  }
}
