// pakwright: the patch maker's tool. It makes patch programs (form.exe
// with an IPS patch, a creation date and a picture, and the music and the
// information text beside it), makes the smallest IPS patch between two
// files, lists, extracts and applies the patch a patch program carries,
// and writes the page that runs a patch program in a browser.
// `pakwright --help` lists the commands, `pakwright COMMAND --help` their
// options. The exit codes are commands/command.h's.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "console/tool_command_line.h"
#include "console/tool_main.h"
#include "refusal.h"

namespace {

using AddCommand = Command (*)(CLI::App& pakwright);

// Every command, in the order --help lists them.
constexpr AddCommand kCommands[] = {
    AddMakeCommand,
    AddDiffCommand,
    AddInspectCommand,
    AddExtractCommand,
    AddApplyCommand,
    AddHtmlCommand,
};

const char kDescription[] = "pakwright: makes patch programs of form.exe, and handles the patches they carry.";

// The command line's mistake, with the usage of the command it concerns.
int UsageMistake(const CLI::App& pakwright, const CLI::Formatter& formatter, const std::string& message) {
  std::fprintf(stderr, "pakwright: %s\n", message.c_str());
  const std::vector<CLI::App*> chosen = pakwright.get_subcommands();
  if (chosen.empty()) {
    std::fputs(pakwright.help().c_str(), stderr);
  } else {
    const std::string name = "pakwright " + chosen.front()->get_name();
    std::fprintf(stderr, "%sRun \"%s --help\" for its options.\n", formatter.make_usage(chosen.front(), name).c_str(),
                 name.c_str());
  }
  return kUsage;
}

int Run(const Command& command) {
  try {
    return command.run();
  } catch (const Refusal& refusal) {
    std::fprintf(stderr, "pakwright: %s%s\n", refusal.what(), command.writes ? "; nothing written" : "");
  } catch (const WriteFailure& failure) {
    std::fprintf(stderr, "pakwright: %s\n", failure.what());
  } catch (const InternalError& error) {
    std::fprintf(stderr, "pakwright: internal error: %s; nothing written\n", error.what());
    return kInternalError;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "pakwright: not enough memory%s\n", command.writes ? "; nothing written" : "");
  }
  return kRefused;
}

}  // namespace

int ToolMain(int argc, char** argv) {
  CLI::App pakwright(kDescription, "pakwright");
  const auto formatter = std::make_shared<CLI::Formatter>();
  formatter->label("Usage", "usage");
  formatter->column_width(30);
  pakwright.formatter(formatter);
  pakwright.set_help_flag("-h,--help", "shows this help");
  SetUpToolCommandLine(pakwright, "pakwright");
  pakwright.require_subcommand(1);

  const std::string exitCodes = ExitCodesText();
  std::vector<Command> commands;
  for (const AddCommand add : kCommands) {
    commands.push_back(add(pakwright));
    CLI::App& app = *commands.back().app;
    app.footer(app.get_footer() + (app.get_footer().empty() ? "" : "\n") + exitCodes);
  }
  pakwright.footer("Run \"pakwright COMMAND --help\" for a command's options.\n" + exitCodes);

  // "pakwright help" as the tool always took it.
  if (argc == 2 && std::string(argv[1]) == "help") {
    std::fputs(pakwright.help().c_str(), stdout);
    return kDone;
  }
  try {
    // A first word that names no command would otherwise be reported as a
    // missing one.
    const auto named = [&](const Command& command) { return command.app->get_name() == argv[1]; };
    if (argc > 1 && argv[1][0] != '-' && std::none_of(commands.begin(), commands.end(), named)) {
      throw CLI::ExtrasError(std::string("unknown command ") + argv[1], CLI::ExitCodes::ExtrasError);
    }
    pakwright.parse(argc, argv);
    for (const Command& command : commands) {
      if (command.app->parsed()) return Run(command);
    }
  } catch (const CLI::Success& help) {
    return pakwright.exit(help);
  } catch (const CLI::ParseError& mistake) {
    return UsageMistake(pakwright, *formatter, mistake.what());
  }
  return kUsage;
}
