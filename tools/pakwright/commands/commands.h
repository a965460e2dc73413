#pragma once
// pakwright's commands, one file each. Each adds its subcommand to the
// command line and returns what runs when it is chosen.

#include "commands/command.h"

Command AddMakeCommand(CLI::App& pakwright);
Command AddDiffCommand(CLI::App& pakwright);
Command AddInspectCommand(CLI::App& pakwright);
Command AddApplyCommand(CLI::App& pakwright);
Command AddExtractCommand(CLI::App& pakwright);
Command AddHtmlCommand(CLI::App& pakwright);
