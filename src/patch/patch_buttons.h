#pragma once
// The click handlers of "Select file" and "Patch!". Each runs to its end
// inside the click. A failing file operation raises FileError out of them:
// the handler stops at that point, files it opened stay open, and the
// caller hands the error to the last-chance report.

#include <cstdint>
#include <string>

class FileRoutines;
class PatchWindow;

// State kept between the two handlers; the window owns one instance.
struct PatchState {
  // 1 once the file dialog returned a target; 0 at start-up, at the start
  // of every "Select file" and after a failed payload check.
  std::int32_t FileSelected = 0;
};

void SelectFileButtonClick(PatchWindow& window, FileRoutines& files, PatchState& state);
void PatchButtonClick(PatchWindow& window, FileRoutines& files, PatchState& state);

// SelfCopy's name for the program at programPath (path + "_backup"); the
// close handler deletes it too.
std::string SelfCopyName(const std::string& programPath);
