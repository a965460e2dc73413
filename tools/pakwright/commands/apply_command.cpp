// pakwright apply: a patch program's patch applied without Windows.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "commands/commands.h"
#include "files/input_file.h"
#include "ips/patch_application.h"
#include "patch/file_routines.h"
#include "refusal.h"

namespace {

struct ApplyOptions {
  std::string patch;
  std::string target;
  bool backup = false;
};

int RunApply(const ApplyOptions& options) {
  std::error_code error;
  if (std::filesystem::equivalent(options.patch, options.target, error)) {
    throw Refusal(options.target + " is " + options.patch + " itself: a patch cannot be applied to itself");
  }
  const Bytes patch = ReadWholeFile(options.patch);
  const AppliedPatch applied =
      ApplyPatchFile(SystemFileRoutines(), patch, {options.patch, options.target, options.backup});
  PrintWarnings(applied.warnings);
  if (!applied.backupName.empty()) {
    std::printf("%s: the backup copy of %s\n", applied.backupName.c_str(), options.target.c_str());
  }
  std::printf("%s: %s applied\n", options.target.c_str(), CountText(applied.records, "record").c_str());
  return kDone;
}

}  // namespace

Command AddApplyCommand(CLI::App& pakwright) {
  CLI::App* apply = pakwright.add_subcommand("apply", "applies a patch program's patch to a file, as \"Patch!\" does");
  apply->footer(
      "For a patch program received without Windows at hand. PATCH may be a\n"
      "patch program (its patch found as the program finds it) or an IPS patch.\n"
      "The whole patch is checked first: a broken one writes nothing. TARGET is\n"
      "then written in place, exactly as the program's \"Patch!\" writes it.");
  auto options = std::make_shared<ApplyOptions>();
  apply->add_option("PATCH", options->patch, "the patch program (e.g. fix.exe) or IPS patch")
      ->required()
      ->type_name("");
  apply->add_option("TARGET", options->target, "the file to patch")->required()->type_name("");
  apply->add_flag("--backup", options->backup,
                  "copies TARGET to TARGET_backup first, as the check box does");
  return {apply, [options] { return RunApply(*options); }};
}
