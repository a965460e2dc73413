/*
 * Declares the Win32 overrides for reading a file and a date text.
 */
#pragma once
// Form1System on Win32.

#include "window/form1_system.h"

class Win32Form1System : public Form1System {
 public:
  std::optional<std::string> ReadWholeFile(const std::string& name) override;
  std::string CreationDateText() override;
};
