#pragma once
// The system's words for a failure code its file operations report (errno
// on POSIX, GetLastError's code on Windows), as a message of pakwright ends
// with them. Windows says a failure Linux knows as well in Linux's words
// ("No such file or directory"), so that a message reads the same on both;
// one Linux does not know (a file held by another program) in its own.
// The words are the system's: posix/posix_system_reason.cpp,
// win32/win32_system_reason.cpp.

#include <string>

std::string SystemReason(int code);
