// pakwright apply: a patch program's patch applied without Windows.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "commands/commands.h"
#include "files/input_file.h"
#include "files/output_file.h"
#include "files/path_facts.h"
#include "files/target_file_routines.h"
#include "ips/patch_application.h"
#include "patch/backup_names.h"
#include "patch/file_routines.h"
#include "refusal.h"

namespace {

struct ApplyOptions {
  std::string patch;
  std::string target;
  bool backup = false;
  bool replaceBackup = false;
  bool inPlace = false;
  // Patches a target that is not the file the patch program was made for.
  bool force = false;
};

const char kInPlaceHint[] = "; --in-place patches it where it stands";

// A patch applied to itself would change under its own walk.
void RefuseTheSameFile(const ApplyOptions& options) {
  const PathFacts patch = LookAt(options.patch);
  const PathFacts target = LookAt(options.target);
  if (patch.kind == PathKind::File && target.kind == PathKind::File && patch.identity == target.identity) {
    throw Refusal(options.target + " is " + options.patch + " itself: a patch cannot be applied to itself");
  }
}

// The target as it must be: an existing regular file that opens for
// writing as "Patch!" opens it.
PathFacts CheckTarget(const ApplyOptions& options) {
  const PathFacts target = LookAt(options.target);
  switch (target.kind) {
    case PathKind::Missing:
      throw Refusal("cannot open " + options.target + ": it is not an existing file");
    case PathKind::Folder:
      throw Refusal("cannot patch " + options.target + ": it is a folder");
    case PathKind::Device:
      throw Refusal("cannot patch " + options.target + ": it is " + target.deviceKind + ", not a file");
    case PathKind::File:
      break;
  }
  CheckOpensForWriting(TargetFileRoutines(), target.file, options.target);
  return target;
}

// "expected: ...; this file: ...", the figures the program shows.
std::string ExpectedAndFound(const ContentIdentity& expected, const ContentIdentity& found, const std::string& what) {
  return "expected: " + ContentIdentityText(expected) + "; " + what + ": " + ContentIdentityText(found);
}

// What a patch program that knows its file finds the target to be, read
// before anything is written, as "Select file" reads it.
enum class TargetIs { Unchecked, TheOriginal, AlreadyPatched, Another };

TargetIs LookAtTarget(const StudiedPatch& patch, const ApplyOptions& options, const PathFacts& target,
                      std::vector<std::string>& warnings) {
  if (!patch.identity) return TargetIs::Unchecked;
  ContentIdentity found;
  try {
    found = ReadIdentityOf(TargetFileRoutines(), target.file);
  } catch (const FileError& error) {
    throw Refusal("cannot read " + options.target + ": " + FileErrorReason(error));
  }
  if (found == patch.identity->original) return TargetIs::TheOriginal;
  if (found == patch.identity->modified) return TargetIs::AlreadyPatched;
  const std::string wrong = options.target + " is not the file this patch was made for (" +
                            ExpectedAndFound(patch.identity->original, found, "this file") + ")";
  if (!options.force) throw Refusal(wrong + "; --force patches it anyway");
  warnings.push_back(wrong + ": patched all the same, as --force asks");
  return TargetIs::Another;
}

// After the right file, the file written must be the file the patch makes.
std::optional<std::string> WrongResult(const StudiedPatch& patch, const std::string& file, const std::string& what) {
  const ContentIdentity result = ReadIdentityOf(TargetFileRoutines(), file);
  if (result == patch.identity->modified) return std::nullopt;
  return what + " is not what this patch makes (" + ExpectedAndFound(patch.identity->modified, result, "it has") + ")";
}

std::string NoRoomText(const std::string& target, const std::string& reason) {
  return "there is no room beside " + target + " for its patched copy (" + reason + ")" + kInPlaceHint;
}

// Whether the backup is to be written: not when one is there from before
// and may not be replaced, for it holds the file as it was before the
// first patch.
bool PlanBackup(OutputFiles& output, const ApplyOptions& options, const std::string& backup) {
  const PathFacts there = LookAt(backup);
  const bool keep = there.kind == PathKind::File && !options.replaceBackup;
  // A backup that is the target itself (a link to it) is no backup: it is
  // refused even when it would be kept.
  if (keep && there.identity == LookAt(options.target).identity) {
    throw Refusal(backup + " is " + options.target + " itself: it cannot be its backup");
  }
  if (keep) return false;
  output.Plan(backup, "the backup", {options.target, options.patch});
  return true;
}

int RunApply(const ApplyOptions& options) {
  RefuseTheSameFile(options);
  // Written into the target itself, the records must be those checked, so
  // they are read once, whole. Written into a copy, they may come from the
  // file as it is mapped: a patch file changed meanwhile is refused before
  // the copy takes the target's name.
  std::optional<InputFile> mapped;
  Bytes copied;
  if (options.inPlace) {
    copied = ReadWholeFile(options.patch);
  } else {
    mapped.emplace(options.patch);
  }
  const StudiedPatch patch =
      NamingAChangedInput([&] { return StudyPatchFile(mapped ? mapped->Bytes() : ByteSpan(copied), options.patch); });
  const PathFacts target = CheckTarget(options);
  std::vector<std::string> warnings = patch.warnings;
  const TargetIs targetIs = LookAtTarget(patch, options, target, warnings);
  if (targetIs == TargetIs::AlreadyPatched) {
    PrintWarnings(warnings);
    std::printf("%s: already patched (%s): nothing to do\n", options.target.c_str(),
                ContentIdentityText(patch.identity->modified).c_str());
    return kDone;
  }
  const bool checkResult = targetIs == TargetIs::TheOriginal;

  OutputFiles output;
  const std::string backup = options.backup ? TargetBackupName(options.target) : std::string();
  const bool writesBackup = options.backup && PlanBackup(output, options, backup);
  if (!options.inPlace) output.Plan(options.target, "the patched file", {options.patch});

  if (writesBackup) {
    try {
      output.StageCopy(backup, target.file);
    } catch (const NoRoomRefusal& refusal) {
      throw Refusal("there is no room beside " + options.target + " for its backup copy " + backup + " (" +
                    refusal.Reason() + ")");
    }
  }
  if (options.inPlace) {
    output.Commit();
    try {
      WriteRecords(TargetFileRoutines(), patch, target.file);
    } catch (const FileError& error) {
      throw WriteFailure("cannot write " + options.target + ": " + FileErrorReason(error));
    }
    if (checkResult) {
      std::optional<std::string> wrong;
      try {
        wrong = WrongResult(patch, target.file, "the patched " + options.target);
      } catch (const FileError& error) {
        throw WriteFailure("cannot read " + options.target + " back: " + FileErrorReason(error));
      }
      if (wrong && writesBackup) *wrong += "; the backup copy " + backup + " holds the file as it was before patching";
      if (wrong && !writesBackup && options.backup) {
        *wrong += "; the backup copy " + backup + ", kept from before, holds the file as it was before its first patch";
      }
      if (wrong) throw WriteFailure(*wrong);
    }
  } else {
    std::string copy;
    try {
      copy = output.StageCopy(options.target, target.file);
      WriteRecords(TargetFileRoutines(), patch, copy);
      // Before it takes the target's place: a wrong result leaves the
      // target as it was.
      if (checkResult) {
        if (const auto wrong = WrongResult(patch, copy, "the patched copy of " + options.target)) throw Refusal(*wrong);
      }
    } catch (const NoRoomRefusal& refusal) {
      throw Refusal(NoRoomText(options.target, refusal.Reason()));
    } catch (const FileError& error) {
      if (error.Code() == kDiskFull) throw Refusal(NoRoomText(options.target, FileErrorReason(error)));
      throw Refusal("cannot write the patched copy of " + options.target + ": " + FileErrorReason(error));
    }
    // What was copied must still be the target: a program that wrote to
    // it meanwhile would lose what it wrote.
    const PathFacts now = LookAt(options.target);
    if (now.identity != target.identity || now.stamp != target.stamp || now.size != target.size) {
      throw Refusal(options.target + " changed while it was being patched");
    }
    output.Commit();
    if (target.names > 1) {
      PrintWarnings({options.target + " had " + std::to_string(target.names) +
                     " names (hard links): only this one has the patched file; the others keep the file as it "
                     "was (--in-place patches it under every name)"});
    }
  }

  PrintWarnings(warnings);
  if (writesBackup) {
    std::printf("%s: the backup copy of %s\n", backup.c_str(), options.target.c_str());
  } else if (options.backup) {
    std::printf("%s: kept as it was, from before (--replace-backup replaces it)\n", backup.c_str());
  }
  std::printf("%s: %s applied\n", options.target.c_str(), CountText(patch.count, "record").c_str());
  return kDone;
}

}  // namespace

Command AddApplyCommand(CLI::App& pakwright) {
  CLI::App* apply = pakwright.add_subcommand("apply", "applies a patch program's patch to a file, as \"Patch!\" does");
  apply->footer(
      "For a patch program received without Windows at hand. PATCH may be a\n"
      "patch program (its patch found as the program finds it) or an IPS patch.\n"
      "The whole patch is checked first: a broken one writes nothing. The records\n"
      "are then written exactly as the program's \"Patch!\" writes them, into a\n"
      "copy of TARGET beside it, which then takes TARGET's place in one step:\n"
      "TARGET is never left half-patched. --in-place writes into TARGET itself,\n"
      "for a folder without room for the copy. A backup kept from before is not\n"
      "replaced, since it holds the file as it was before the first patch.\n"
      "A patch program that knows the file it was made for (its size and CRC-32)\n"
      "checks TARGET before it writes: another file is refused (--force patches\n"
      "it anyway), one already patched is left alone; the file written is checked\n"
      "before it takes TARGET's place.");
  auto options = std::make_shared<ApplyOptions>();
  apply->add_option("PATCH", options->patch, "the patch program (e.g. fix.exe) or IPS patch")
      ->required()
      ->type_name("");
  apply->add_option("TARGET", options->target, "the file to patch")->required()->type_name("");
  CLI::Option* backup = apply->add_flag("--backup", options->backup,
                                        "copies TARGET to TARGET_backup first, as the check box does");
  apply->add_flag("--replace-backup", options->replaceBackup, "with --backup: replaces a TARGET_backup there")
      ->needs(backup)
      ->option_text(" ");
  apply->add_flag("--in-place", options->inPlace, "writes the records into TARGET itself, as the program does");
  apply->add_flag("--force", options->force, "patches a TARGET that is not the file the patch was made for");
  return {apply, [options] { return RunApply(*options); }};
}
