// pakwright: makes patch programs and lists what they hold.
//
//   pakwright make --program form.exe --ips fix.ips --out fix.exe
//                  [--date "MM/DD/YYYY H:MM:SS"] [--picture picture.png [--picture-fit]]
//   pakwright inspect fix.exe
//   pakwright diff ORIGINAL MODIFIED -o PATCH.ips [--keep-tail]
//
// Exit codes: 0 done, 1 input refused (nothing written), 2 usage,
// 3 internal error (nothing written).

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "creation_date.h"
#include "input_file.h"
#include "ips_diff.h"
#include "output_file.h"
#include "patch_check.h"
#include "patch_program.h"
#include "picture.h"
#include "refusal.h"

namespace {

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;
constexpr int kInternalError = 3;

const char kUsageText[] =
    "usage: pakwright make --program form.exe --ips fix.ips --out fix.exe\n"
    "                      [--date \"MM/DD/YYYY H:MM:SS\"] [--picture picture.png [--picture-fit]]\n"
    "       pakwright inspect fix.exe\n"
    "       pakwright diff ORIGINAL MODIFIED -o PATCH.ips [--keep-tail]\n"
    "\n"
    "make     writes the program with its creation date (default: now) and, if\n"
    "         given, its picture (PNG, JPEG, BMP, GIF or TGA), followed by the IPS\n"
    "         patch; the picture is scaled to cover the 318 x 224 background and\n"
    "         its centre kept, or with --picture-fit shown whole on black\n"
    "inspect  lists the records a patch program writes, in payload order\n"
    "diff     writes the smallest IPS patch that turns ORIGINAL into MODIFIED;\n"
    "         --keep-tail allows a shorter MODIFIED: the patched file then keeps\n"
    "         ORIGINAL's bytes past MODIFIED's end\n";

struct UsageError {
  std::string message;
};

std::string NowText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return DateText(local);
}

int Make(const std::vector<std::string>& args) {
  static const char* const kKnown[] = {"--program", "--ips", "--out", "--date", "--picture"};
  std::map<std::string, std::string> options;
  bool letterbox = false;
  for (std::size_t i = 0; i < args.size();) {
    const std::string& name = args[i++];
    if (name == "--picture-fit") {  // a switch: no value follows
      if (letterbox) throw UsageError{name + " given twice"};
      letterbox = true;
      continue;
    }
    if (std::find(std::begin(kKnown), std::end(kKnown), name) == std::end(kKnown)) {
      throw UsageError{"unknown option " + name};
    }
    if (i >= args.size()) throw UsageError{name + " needs a value"};
    if (!options.emplace(name, args[i++]).second) throw UsageError{name + " given twice"};
  }
  for (const char* required : {"--program", "--ips", "--out"}) {
    if (options.count(required) == 0) throw UsageError{std::string("make needs ") + required};
  }
  if (letterbox && options.count("--picture") == 0) throw UsageError{"--picture-fit needs --picture"};

  const std::string date = options.count("--date") ? options["--date"] : NowText();
  if (const auto problem = DateTextProblem(date)) throw Refusal(*problem);
  const Bytes program = ReadWholeFile(options["--program"]);
  const Bytes ips = ReadWholeFile(options["--ips"]);
  std::optional<Bytes> pixels;
  if (options.count("--picture")) {
    pixels = PicturePixels(ReadWholeFile(options["--picture"]), options["--picture"],
                           letterbox ? PictureFit::Letterbox : PictureFit::Cover);
  }

  const MadeProgram made = MakePatchProgram(program, ips, options["--ips"], date, pixels);
  for (const std::string& warning : made.warnings) std::fprintf(stderr, "pakwright: warning: %s\n", warning.c_str());
  WriteWholeFile(options["--out"], made.bytes);
  std::printf("%s: %zu records, created %s\n", options["--out"].c_str(), made.records, date.c_str());
  return kDone;
}

int Inspect(const std::vector<std::string>& args) {
  if (args.size() != 1) throw UsageError{"inspect takes one patch program"};
  const Inspection inspection = InspectPatchProgram(ReadWholeFile(args[0]));
  std::fputs(inspection.report.c_str(), stdout);
  if (inspection.problem) {
    std::fflush(stdout);
    std::fprintf(stderr, "pakwright: %s: %s\n", args[0].c_str(), inspection.problem->c_str());
    return kRefused;
  }
  return kDone;
}

int Diff(const std::vector<std::string>& args) {
  std::vector<std::string> inputs;
  std::optional<std::string> out;
  bool keepTail = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-o" || arg == "--out") {
      if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
      if (out) throw UsageError{arg + " given twice"};
      out = args[++i];
    } else if (arg == "--keep-tail") {
      keepTail = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError{"unknown option " + arg};
    } else {
      inputs.push_back(arg);
    }
  }
  if (inputs.size() != 2) throw UsageError{"diff takes ORIGINAL and MODIFIED"};
  if (!out) throw UsageError{"diff needs -o PATCH.ips"};

  for (const std::string& input : inputs) {
    std::error_code error;
    if (std::filesystem::equivalent(*out, input, error)) {
      throw Refusal(*out + " is " + input + " itself: the patch would replace it");
    }
  }
  const InputFile original(inputs[0]);
  const InputFile modified(inputs[1]);
  IpsDiff diff;
  std::optional<std::string> problem;
  try {
    diff = DiffIps(original.Bytes(), modified.Bytes(), {keepTail, inputs[0], inputs[1]});
    problem = CheckPatch(original.Bytes(), modified.Bytes(), diff.patch);
  } catch (const std::logic_error& error) {
    problem = error.what();
  }
  if (problem) {
    std::fprintf(stderr, "pakwright: internal error: %s; nothing written\n", problem->c_str());
    return kInternalError;
  }
  for (const std::string& warning : diff.warnings) std::fprintf(stderr, "pakwright: warning: %s\n", warning.c_str());
  WriteWholeFile(*out, diff.patch);
  std::printf("%s: %zu record%s (%zu run%s), %zu bytes\n", out->c_str(), diff.records, diff.records == 1 ? "" : "s",
              diff.runs, diff.runs == 1 ? "" : "s", diff.patch.size());
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.empty()) throw UsageError{""};
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
      std::fputs(kUsageText, stdout);
      return kDone;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "make") return Make(rest);
    if (args[0] == "inspect") return Inspect(rest);
    if (args[0] == "diff") return Diff(rest);
    throw UsageError{"unknown command " + args[0]};
  } catch (const UsageError& error) {
    if (!error.message.empty()) std::fprintf(stderr, "pakwright: %s\n", error.message.c_str());
    std::fputs(kUsageText, stderr);
    return kUsage;
  } catch (const Refusal& refusal) {
    const bool making = args[0] == "make" || args[0] == "diff";
    std::fprintf(stderr, "pakwright: %s%s\n", refusal.what(), making ? "; nothing written" : "");
    return kRefused;
  }
}
