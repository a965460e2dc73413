#pragma once
// In-memory stand-ins for what Form1's handlers reach: the window, the
// system, the file routines and the player, plus a tiny event loop that
// delivers timer ticks and posted close requests the way the message loop
// does.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fake_file_system.h"
#include "patch/patch_buttons.h"
#include "window/form1.h"
#include "window/form1_system.h"
#include "window/form1_window.h"

class FakeForm1Window final : public Form1Window {
 public:
  std::string memo1 = "Memo1\r\n";
  std::string label1 = "Label1";
  std::string caption = "Form1";
  std::uint8_t opacity = 255;
  bool fadeInRunning = false;
  bool fadeOutRunning = false;
  int closeRequestsPosted = 0;
  std::vector<std::string> notes;
  // Every opacity set, in order.
  std::vector<int> opacityTrace;

  void SetMemo1Text(const std::string& text) override { memo1 = text; }
  void AppendMemo1Text(const std::string& text) override { memo1 += text; }
  void SetLabel1Text(const std::string& text) override { label1 = text; }
  void SetCaption(const std::string& text) override { caption = text; }
  std::uint8_t Opacity() override { return opacity; }
  void SetOpacity(std::uint8_t value) override {
    opacity = value;
    opacityTrace.push_back(value);
  }
  void StartFadeInTimer() override { fadeInRunning = true; }
  void StopFadeInTimer() override { fadeInRunning = false; }
  void StartFadeOutTimer() override { fadeOutRunning = true; }
  void StopFadeOutTimer() override { fadeOutRunning = false; }
  void PostCloseRequest() override { ++closeRequestsPosted; }
  void ShowNote(const std::string& text) override { notes.push_back(text); }
};

class FakeForm1System final : public Form1System {
 public:
  std::map<std::string, std::string> readable;
  std::string dateText = "09/21/2016 6:16:11   ";

  std::optional<std::string> ReadWholeFile(const std::string& name) override {
    const auto found = readable.find(name);
    if (found == readable.end()) return std::nullopt;
    return found->second;
  }
  std::string CreationDateText() override { return dateText; }
};

// The modules the music start handed the player, in order; the fixture
// clears it.
inline std::vector<Bytes> playedModules;

inline int RecordPlayedModule(const void* source, std::uintptr_t length, std::uint32_t) {
  const auto* bytes = static_cast<const std::uint8_t*>(source);
  playedModules.push_back(source == nullptr ? Bytes{} : Bytes(bytes, bytes + length));
  return 0;
}

struct Form1Fixture {
  FakeForm1Window window;
  FakeForm1System system;
  FakeFileSystem files;
  PatchState patch;
  Form1Logic form1{window, system, files, patch, RecordPlayedModule};
  bool closed = false;

  // The program's file, C:\Tools\fix.exe, holds 318464 bytes.
  Form1Fixture() {
    files.files[files.programPath] = Bytes(318464);
    playedModules.clear();
  }

  // Asks Form1 to close as the system would; true when it was accepted.
  bool RequestClose() {
    bool accept = true;
    form1.Form1Close(accept);
    closed = closed || accept;
    return accept;
  }

  // One round of the message loop: a tick of each running timer, then the
  // close requests those ticks posted.
  void Round() {
    if (window.fadeInRunning) form1.FadeInTimerTick();
    if (window.fadeOutRunning) form1.FadeOutTimerTick();
    for (; window.closeRequestsPosted > 0 && !closed; --window.closeRequestsPosted) RequestClose();
  }

  // Rounds until Form1 has closed; the number of rounds, or -1 past limit.
  int RunUntilClosed(int limit) {
    for (int rounds = 1; rounds <= limit; ++rounds) {
      Round();
      if (closed) return rounds;
    }
    return -1;
  }
};
