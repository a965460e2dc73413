#include "window/form1.h"
#include "window/form1_window.h"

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
