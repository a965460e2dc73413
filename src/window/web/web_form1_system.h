#pragma once
// What Form1's start-up asks of the system, in the page: the side files
// and the creation date come from the files the page holds.

#include "patch/memory_file_routines.h"
#include "window/form1_system.h"

class WebForm1System final : public Form1System {
 public:
  explicit WebForm1System(MemoryFileRoutines& files) : files_(files) {}

  std::optional<std::string> ReadWholeFile(const std::string& name) override;
  // From the program's own resources; empty for a plain IPS patch.
  std::string CreationDateText() override;

 private:
  MemoryFileRoutines& files_;
};
