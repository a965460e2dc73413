// pakwright extract: the IPS patch a patch program carries, back out.

#include <cstdio>
#include <memory>
#include <string>

#include "commands/commands.h"
#include "files/input_file.h"
#include "files/output_file.h"
#include "ips/patch_extraction.h"

namespace {

struct ExtractOptions {
  std::string program;
  std::string out;
};

// Works on one copy of the program held in memory; the patch is staged only once ExtractPatch has
// returned, so a broken one, which it refuses, never reaches the output.
int RunExtract(const ExtractOptions& options) {
  OutputFiles output;
  // The program is named as an input because the patch must not be written over the file it comes
  // from.
  output.Plan(options.out, "the patch", {options.program});
  const Bytes program = ReadWholeFile(options.program);
  const ExtractedPatch extracted = ExtractPatch(program, options.program);
  PrintWarnings(extracted.warnings);
  output.Stage(options.out, extracted.patch);
  output.Commit();
  std::printf("%s: %s, %zu bytes\n", options.out.c_str(), CountText(extracted.records, "record").c_str(),
              extracted.patch.size());
  return kDone;
}

}  // namespace

Command AddExtractCommand(CLI::App& pakwright) {
  CLI::App* extract = pakwright.add_subcommand("extract", "writes the IPS patch a patch program carries");
  extract->footer(
      "The patch is written byte for byte as it was appended: from its \"PATCH\"\n"
      "to the end of the program. A broken one is refused.");
  // The lambda returned below shares ownership, so the strings the parser fills after this
  // function returns are still there when the command runs.
  auto options = std::make_shared<ExtractOptions>();
  extract->add_option("PROGRAM", options->program, "the patch program, e.g. fix.exe")->required()->type_name("");
  extract->add_option("-o,--out", options->out, "the IPS patch to write")->required()->type_name("PATCH.ips");
  return {extract, [options] { return RunExtract(*options); }};
}
