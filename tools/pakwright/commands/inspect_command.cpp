// pakwright inspect: the records a patch program (or an IPS patch) writes.

#include <cstdio>
#include <memory>
#include <string>

#include "commands/commands.h"
#include "files/input_file.h"
#include "ips/patch_inspection.h"

Command AddInspectCommand(CLI::App& pakwright) {
  CLI::App* inspect = pakwright.add_subcommand("inspect", "lists the records a patch program or IPS patch writes");
  inspect->footer(
      "One line per record, in payload order: number, offset, last byte written\n"
      "(hex), bytes written, kind; then how many of the bytes written are written\n"
      "over by later records, if any. A broken patch is listed up to the fault,\n"
      "which is named with its offset (exit code 1).");
  auto file = std::make_shared<std::string>();
  inspect->add_option("FILE", *file, "the patch program or IPS patch")->required()->type_name("");
  // The report is printed before the problem is looked at, so a broken patch still shows the
  // records listed up to its fault.
  const auto run = [file] {
    const Inspection inspection = InspectPatchProgram(ReadWholeFile(*file), *file);
    std::fputs(inspection.report.c_str(), stdout);
    // Standard output may be buffered while standard error is not; without the flush, warnings
    // could appear ahead of the listing they belong to.
    std::fflush(stdout);
    PrintWarnings(inspection.warnings);
    if (!inspection.problem) return int{kDone};
    std::fprintf(stderr, "pakwright: %s: %s\n", file->c_str(), inspection.problem->c_str());
    return int{kRefused};
  };
  // The false sets Command::writes: this command writes no file, so a refusal need not say that
  // nothing was written.
  return {inspect, run, false};
}
