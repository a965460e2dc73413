#pragma once
// Form1's own handlers: the start-up that fills in the information text,
// caption and status; the two fades; the close rules; the about message.
// They run on the window's thread, one at a time, each to its end, and
// reach the window and the system only through the interfaces they get.

#include <cstdint>
#include <string>

#include "window/music_start.h"

class FileRoutines;
class Form1System;
class Form1Window;
struct PatchState;

// Opacity units per fade-timer tick, in both directions.
inline constexpr std::uint8_t kFadeStep = 5;
// A close request is refused while the opacity is above this.
inline constexpr std::uint8_t kCloseThreshold = 10;
inline constexpr std::uint8_t kFullOpacity = 255;

// Values Form1Start works out; kept until the program ends.
struct Form1State {
  std::string PatchName;
  // 1 when PatchName + ".txt" is a file in the working directory.
  std::int32_t InfoFileFound = 0;
  // That file's whole content; empty when missing or unreadable.
  std::string InfoText;
};

class Form1Logic {
 public:
  // patch is the patch engine's state, which Form1Start resets through the
  // engine; play is the player entry that the music start hands the module.
  Form1Logic(Form1Window& window, Form1System& system, FileRoutines& files, PatchState& patch, PlayModule play)
      : window_(window), system_(system), files_(files), patch_(patch), play_(play) {}

  // Runs once, as the last step of building the window, before it is shown.
  void Form1Start();
  void FadeInTimerTick();
  void FadeOutTimerTick();
  // The window closes only if accept, which arrives true, is still true.
  void Form1Close(bool& accept);
  void AboutButtonClick();

  const Form1State& State() const { return state_; }

 private:
  Form1Window& window_;
  Form1System& system_;
  FileRoutines& files_;
  PatchState& patch_;
  PlayModule play_;
  Form1State state_;
};
