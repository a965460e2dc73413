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

const std::map<std::string, Scenario>& Scenarios();
