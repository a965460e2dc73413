#pragma once
// The end-to-end cases by name, and what several of them share.

#include <windows.h>

#include <map>
#include <string>

#include "driver.h"

struct Args {
  std::string formExe;    // the built form.exe
  std::string folder;     // this case's own, emptied folder
  std::string smallDisk;  // the cases on a small file system: a fresh one
};

using Scenario = void (*)(const Args&);

// The demo patch: a 64-byte target, data and runs, overlapping records, an
// empty run and a record past the end; expected is the target patched.
struct PatchCase {
  Bytes original;
  Bytes payload;
  Bytes expected;
};
PatchCase DemoPatch();

// A copy of form.exe carrying the demo patch, under its own name, with the
// unpatched target game.dat beside it; not started yet.
struct DemoPatchProgram {
  DemoPatchProgram(const Args& args, const std::string& name)
      : patch(DemoPatch()),
        form(args.formExe, args.folder, name, patch.payload),
        target(JoinPath(args.folder, "game.dat")) {
    WriteBytes(target, patch.original);
  }
  const PatchCase patch;
  FormUnderTest form;
  const std::string target;
};

// Waits while a script outside takes a picture of the screen's area
// (screenshot.sh): writes "width height left top" to folder\ready.txt and
// waits for folder\done.txt.
void HoldForScreenshot(const RECT& area, const std::string& folder);
// The same with the window opaque and on screen; then closes the program.
void HoldForScreenshotAndClose(FormUnderTest& form, const std::string& folder);

// picture_scenario.cpp: a patch program pakwright made, with its photo and
// its information text.
void PictureShown(const Args& args);

const std::map<std::string, Scenario>& Scenarios();
