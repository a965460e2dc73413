#include "patch/patch_buttons.h"
#include "window/form1.h"
#include "window/form1_window.h"

void Form1Logic::Form1Close(bool& accept) {
  window_.StartFadeOutTimer();
  // A close asked for during the fade-in hands over to the fade-out from
  // the opacity reached so far; left running, the fade-in would undo every
  // fade-out step and the window would never close.
  window_.StopFadeInTimer();
  if (window_.Opacity() > kCloseThreshold) accept = false;
  DeleteSelfCopy(files_);
}
