/*
 * Turns a system error code into its text through strerror.
 */
#include "files/system_reason.h"

#include <cstring>

std::string SystemReason(int code) { return std::strerror(code); }
