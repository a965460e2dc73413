#pragma once
// The reason of the Win32 call that just failed (system_reason.h).

#include <windows.h>

#include "files/system_reason.h"

inline std::string LastReason() { return SystemReason(static_cast<int>(GetLastError())); }
