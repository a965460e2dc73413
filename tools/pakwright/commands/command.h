#pragma once
// One command of pakwright: its part of the command line, and the work it
// does once the line is parsed. Each command lives in a file of its own and
// adds itself to the command line (commands.h); main.cpp lists them.

#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "count_text.h"
#include "files/input_file.h"
#include "refusal.h"

// The exit codes of every command.
enum ExitCode : int {
  kDone = 0,
  kRefused = 1,        // input refused (nothing written), or a write failed
  kUsage = 2,
  kInternalError = 3,  // pakwright's check of its own work failed; nothing written
};

// "Exit codes: 0 done, ...", as the help ends.
std::string ExitCodesText();

struct Command {
  CLI::App* app;             // the subcommand, with its options
  std::function<int()> run;  // the work: returns the exit code, or throws a Refusal
  // A refusal of a command that writes says that nothing was written.
  bool writes = true;
};

// Each warning on standard error, as "pakwright: warning: ...".
void PrintWarnings(const std::vector<std::string>& warnings);

// The work's result. Should the work refuse, or find its own result wrong,
// an input that changed while it worked is named instead: that is the
// cause.
template <typename Work>
auto NamingAChangedInput(const Work& work) {
  try {
    return work();
  } catch (const Refusal&) {
    RefuseChangedInputs();
    throw;
  } catch (const InternalError&) {
    RefuseChangedInputs();
    throw;
  }
}
