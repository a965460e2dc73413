#pragma once
// The end-to-end cases by name.

#include <map>
#include <string>

struct Args {
  std::string formExe;    // the built form.exe
  std::string folder;     // this case's own, emptied folder
  std::string smallDisk;  // the cases on a small file system: a fresh one
};

using Scenario = void (*)(const Args&);

class FormUnderTest;

// Waits with the window opaque and on screen while a script outside takes
// its picture (screenshot.sh): writes "width height left top" to
// folder\ready.txt and waits for folder\done.txt; then closes the program.
void HoldForScreenshotAndClose(FormUnderTest& form, const std::string& folder);

// picture_scenario.cpp: a patch program pakwright made, with its photo and
// its information text.
void PictureShown(const Args& args);

const std::map<std::string, Scenario>& Scenarios();
