#pragma once
// The patch engine as the window sees it: the click handlers of "Select
// file" and "Patch!", and the two steps the window's own handlers ask of
// it. Each handler runs to its end inside the click. A failing file
// operation raises FileError out of them: the handler stops at that point,
// files it opened stay open, and the caller hands the error to the
// last-chance report.

#include <cstdint>

class FileRoutines;
class PatchWindow;

// State kept between the two handlers. The window holds the one instance
// and hands it over; only the patch engine reads or changes it.
struct PatchState {
  // 1 once the file dialog returned a target; 0 at start-up, at the start
  // of every "Select file" and after a failed payload check.
  std::int32_t FileSelected = 0;
};

void SelectFileButtonClick(PatchWindow& window, FileRoutines& files, PatchState& state);
void PatchButtonClick(PatchWindow& window, FileRoutines& files, PatchState& state);

// The window's start-up: no file is selected yet.
void ResetAtStartUp(PatchState& state);
// Every close request: SelfCopy goes. Whatever the result: a SelfCopy that
// is missing or in use is no news.
void DeleteSelfCopy(FileRoutines& files);
// The end of the program after a failure, which comes without a close
// request: SelfCopy goes all the same. The failed handler may have left it
// open, which would keep it from being deleted, so every file still open
// is closed first. Never raises.
void DeleteSelfCopyAfterFailure(FileRoutines& files) noexcept;
