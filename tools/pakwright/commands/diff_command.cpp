// pakwright diff: the smallest IPS patch between two files.

#include <cstdio>
#include <memory>
#include <string>

#include "commands/commands.h"
#include "commands/layout_option.h"
#include "diff/checked_diff.h"
#include "files/input_file.h"
#include "files/output_file.h"

namespace {

struct DiffCommandOptions {
  std::string original;
  std::string modified;
  std::string out;
  bool keepTail = false;
  DiffLayout layout = DiffLayout::kLayered;
};

// The patch is computed and checked whole in memory before the output is given any bytes, so a
// refusal from CheckedDiff leaves this function with nothing staged.
int RunDiff(const DiffCommandOptions& options) {
  OutputFiles output;
  // Planned before either input is opened, with both named, since the patch must not take the
  // place of a file it is made from.
  output.Plan(options.out, "the patch", {options.original, options.modified});
  const InputFile original(options.original);
  const InputFile modified(options.modified);
  // The diff works on views into the two InputFile objects, so both must stay alive until it
  // returns. Should it throw a Refusal or an InternalError, an input that changed meanwhile is
  // named instead.
  const IpsDiff diff = NamingAChangedInput([&] {
    return CheckedDiff(original.Bytes(), modified.Bytes(),
                       {options.keepTail, options.original, options.modified, options.layout});
  });
  PrintWarnings(diff.warnings);
  output.Stage(options.out, diff.patch);
  output.Commit();
  std::printf("%s: %s (%s), %zu bytes\n", options.out.c_str(), CountText(diff.records, "record").c_str(),
              CountText(diff.runs, "run").c_str(), diff.patch.size());
  // Later records win, so a layered patch can write some bytes twice; the line is left out when
  // there are none. The verb follows the count: 1 takes "is", 2 takes "are".
  if (diff.overwritten > 0) {
    std::printf("%s of its records %s written over by later records\n", CountText(diff.overwritten, "byte").c_str(),
                diff.overwritten == 1 ? "is" : "are");
  }
  return kDone;
}

}  // namespace

Command AddDiffCommand(CLI::App& pakwright) {
  CLI::App* diff = pakwright.add_subcommand("diff", "writes the smallest IPS patch from ORIGINAL to MODIFIED");
  diff->footer(
      "The patch is the smallest there is for the program's \"Patch!\", which writes\n"
      "records in order, later ones winning: exact over every layout of run records\n"
      "with plain and run records on top of them (--layout disjoint: of records\n"
      "that never overlap, as other IPS tools write them). It is applied in memory\n"
      "and compared with MODIFIED before it is written (a difference is an internal\n"
      "error).\n"
      "A MODIFIED shorter than ORIGINAL is refused, since the program never\n"
      "shortens a file; --keep-tail writes that patch anyway, and the patched\n"
      "file then keeps ORIGINAL's bytes past MODIFIED's end.");
  // Held by shared pointer because the options below are bound to its fields and the line is
  // parsed only after this function has returned; the lambda's copy keeps the fields alive until
  // the run.
  auto options = std::make_shared<DiffCommandOptions>();
  diff->add_option("ORIGINAL", options->original, "the file as the user has it")->required()->type_name("");
  diff->add_option("MODIFIED", options->modified, "the file as it must become")->required()->type_name("");
  diff->add_option("-o,--out", options->out, "the IPS patch to write")->required()->type_name("PATCH.ips");
  diff->add_flag("--keep-tail", options->keepTail, "allows a MODIFIED shorter than ORIGINAL");
  AddLayoutOption(*diff, options->layout);
  return {diff, [options] { return RunDiff(*options); }};
}
