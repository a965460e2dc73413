#include "files/system_reason.h"

#include <cstring>

// The C library of the browser build keeps POSIX's words.
std::string SystemReason(int code) { return std::strerror(code); }
