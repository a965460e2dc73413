#pragma once
// Label1, the status line of the patch flow: its three texts (each begins
// with five spaces) and the font colours the handlers give it.

#include "patch/colour.h"

// Set by the window's start-up, before any file has been selected.
inline constexpr const char* kWaitingStatus = "     Status: waiting...";
// After "Select file" has studied the payload; in kStatusBlue.
inline constexpr const char* kFileSelectedStatus = "     Status: file selected!";
// After "Patch!" has written every record; in kStatusGreen.
inline constexpr const char* kDoneStatus = "     Status: done!";

inline constexpr Colour kStatusBlue{0, 0, 255};
inline constexpr Colour kStatusGreen{0, 128, 0};
