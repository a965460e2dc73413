#pragma once
// The patch engine as the window sees it: the click handlers of "Select
// file" and "Patch!", and the two steps the window's own handlers ask of
// it. Each handler runs to its end inside the click. A failing file
// operation raises FileError out of them: the handler stops at that point,
// files it opened stay open, and the caller hands the error to the
// last-chance report.

#include <cstdint>
#include <optional>

#include "patch/content_identity.h"

class FileRoutines;
class PatchWindow;

// State kept between the two handlers. The window holds the one instance
// and hands it over; only the patch engine reads or changes it, but for
// Identity, which the platform sets once from the program's own resource.
struct PatchState {
  // 1 once the file dialog returned a target; 0 at start-up, at the start
  // of every "Select file" and after a failed payload check. 0 too for a
  // target that is already patched, and for a wrong one until the user
  // says to patch it anyway.
  std::int32_t FileSelected = 0;
  // The file this instance was made for and the file it makes of it;
  // nothing for an instance that carries none (or a damaged one): then no
  // file is checked, and the handlers work as they always have.
  std::optional<PatchIdentity> Identity;
  // "Select file" found the file the patch was made for, so "Patch!"
  // checks that the result is the file it makes.
  bool CheckResult = false;
  // "Select file" has asked whether to patch a wrong file anyway and waits
  // for the answer.
  bool AwaitingAnswer = false;
};

// "Select file", with the identity check after the study when the
// instance carries an identity: the right file goes on as ever; a file
// already patched is told so and left alone; any other asks whether to
// patch it anyway, and the answer finishes the handler (QuestionAnswered).
void SelectFileButtonClick(PatchWindow& window, FileRoutines& files, PatchState& state);
// Yes: as for the right file. No: as a cancelled dialog, nothing
// selected, the last pick forgotten, SelfCopy deleted. Does nothing when
// no question waits.
void QuestionAnswered(PatchWindow& window, FileRoutines& files, PatchState& state, bool patchAnyway);
// "Patch!"; after the right file, the result is read back and must be the
// file the patch makes.
void PatchButtonClick(PatchWindow& window, FileRoutines& files, PatchState& state);

// The window's start-up: no file is selected yet, no question waits.
void ResetAtStartUp(PatchState& state);
// Every close request: SelfCopy goes. Whatever the result: a SelfCopy that
// is missing or in use is no news.
void DeleteSelfCopy(FileRoutines& files);
// The end of the program after a failure, which comes without a close
// request: SelfCopy goes all the same. The failed handler may have left it
// open, which would keep it from being deleted, so every file still open
// is closed first. Never raises.
void DeleteSelfCopyAfterFailure(FileRoutines& files) noexcept;
