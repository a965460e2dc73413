#include "window/form1.h"

#include "patch/file_routines.h"
#include "patch/patch_buttons.h"
#include "patch/status_line.h"
#include "window/about_text.h"
#include "window/form1_system.h"
#include "window/form1_window.h"
#include "window/info_text.h"
#include "window/music_start.h"
#include "window/patch_name.h"

void Form1Logic::Form1Start() {
  // Only the fade-in runs until the first close request.
  window_.StopFadeOutTimer();
  ResetAtStartUp(patch_);
  window_.SetMemo1Text("");

  const std::string programPath = files_.ProgramPath();
  state_.PatchName = PatchNameOf(programPath);

  // The side file is looked up in the working directory, not beside the
  // program: a relative name.
  const std::string infoName = state_.PatchName + kInfoTextFileExtension;
  state_.InfoFileFound = files_.FileExists(infoName) ? 1 : 0;
  if (state_.InfoFileFound) {
    // A file that cannot be read leaves Memo1 empty; nothing is reported.
    state_.InfoText = system_.ReadWholeFile(infoName).value_or("");
    window_.SetMemo1Text(TextUpToFirstZero(state_.InfoText));
  } else {
    window_.AppendMemo1Text(GeneratedInfoText(system_.CreationDateText(),
                                              files_.FileSize(programPath).value_or(0),
                                              state_.PatchName));
  }

  window_.SetLabel1Text(kWaitingStatus);
  window_.SetCaption(state_.PatchName);

  window_.StartFadeInTimer();
  window_.SetOpacity(0);

  StartMusic(state_.PatchName, files_, play_);
}

void Form1Logic::FadeInTimerTick() {
  const std::uint8_t opacity = window_.Opacity();
  if (opacity < kFullOpacity) {
    window_.SetOpacity(static_cast<std::uint8_t>(opacity + kFadeStep));
  } else {
    window_.StopFadeInTimer();
  }
}

void Form1Logic::FadeOutTimerTick() {
  const std::uint8_t opacity = window_.Opacity();
  if (opacity > kCloseThreshold) {
    window_.SetOpacity(static_cast<std::uint8_t>(opacity - kFadeStep));
  } else {
    // Not stopped: should this request be lost, the next tick asks again.
    window_.PostCloseRequest();
  }
}

void Form1Logic::Form1Close(bool& accept) {
  window_.StartFadeOutTimer();
  // A close asked for during the fade-in hands over to the fade-out from
  // the opacity reached so far; left running, the fade-in would undo every
  // fade-out step and the window would never close.
  window_.StopFadeInTimer();
  if (window_.Opacity() > kCloseThreshold) accept = false;
  DeleteSelfCopy(files_);
}

void Form1Logic::AboutButtonClick() { window_.ShowNote(AboutText()); }
