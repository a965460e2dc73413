#pragma once
// The system's reason for a failed file operation, in the words the Linux
// build gives for the same failure ("No such file or directory"), so that
// a message reads the same on both; a failure Linux does not know (a file
// held by another program) in the system's own words.

#include <windows.h>

#include <string>

std::string ReasonOf(DWORD error);

// ReasonOf(GetLastError()).
std::string LastReason();
