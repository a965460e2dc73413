#pragma once
// Label1, the status line of the patch flow: its texts (each begins with
// five spaces) and the font colours the handlers give it.

#include "patch/colour.h"

// Set by the window's start-up, before any file has been selected.
inline constexpr const char* kWaitingStatus = "     Status: waiting...";
// After "Select file" has studied the payload; in kStatusBlue.
inline constexpr const char* kFileSelectedStatus = "     Status: file selected!";
// After "Patch!" has written every record; in kStatusGreen.
inline constexpr const char* kDoneStatus = "     Status: done!";
// After "Select file" found the file the patch makes: nothing to do; in
// kStatusGreen, as the file stands as a patch leaves it.
inline constexpr const char* kAlreadyPatchedStatus = "     Status: already patched!";
// After "Patch!" found its result not to be the file the patch makes; in
// kStatusRed.
inline constexpr const char* kPatchFailedStatus = "     Status: patch failed!";

inline constexpr Colour kStatusBlue{0, 0, 255};
inline constexpr Colour kStatusGreen{0, 128, 0};
inline constexpr Colour kStatusRed{255, 0, 0};
