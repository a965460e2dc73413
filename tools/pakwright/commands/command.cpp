/*
 * Words the exit codes for the help and sends warnings to standard error, so that standard output
 * is left to a command's results.
 */
#include "commands/command.h"

#include <cstdio>

std::string ExitCodesText() {
  static constexpr struct {
    ExitCode code;
    const char* meaning;
  } kMeanings[] = {
      {kDone, "done"},
      {kRefused, "input refused (nothing written) or a write that failed"},
      {kUsage, "usage (the message names the option)"},
      {kInternalError, "internal error (nothing written)"},
  };
  std::string text = "Exit codes:";
  for (const auto& [code, meaning] : kMeanings) {
    // Done must stay first in the table: its space follows the heading, and each later code
    // follows a comma.
    text += (code == kDone ? " " : ", ") + std::to_string(code) + " " + meaning;
  }
  return text + ".";
}

void PrintWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) std::fprintf(stderr, "pakwright: warning: %s\n", warning.c_str());
}
