/*
 * Holds the page's files between makes and turns them, with the page's settings, into one request
 * for MakePatchProgram, whose results go back as reports. ReceiveInput hands out a buffer still to
 * be filled, so the bytes must be in it before Make runs. The diff of the original and modified
 * file outlives a single make: Make lends it to the request, and a change of either file or of the
 * diff settings discards it. Refusals, internal errors and lack of memory end as a Refusal report
 * and a false result.
 */
#include "web/maker_session.h"

#include <cctype>
#include <new>
#include <string_view>
#include <utility>

#include "files/side_files.h"
#include "ips/program_identity.h"
#include "program/make_summary.h"
#include "refusal.h"
#include "web/maker_reports.h"

namespace {

// What the empty patch of a preview is called, should a message name it.
const std::string kNoPatchYet = "the empty patch of the preview";
// The IPS header with the end mark straight after it: a patch of no records.
const Bytes kEmptyPatch = {'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F'};

constexpr std::string_view kNotInFileNames = "\\/:*?\"<>|";
// Names Windows keeps for its devices, whatever extension follows.
constexpr std::string_view kDeviceNames[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                             "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                             "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

std::string UpperCase(std::string text) {
  // The cast keeps bytes above 0x7F from reaching toupper as negative values, for which it is
  // undefined.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The program's file name for the name the patch maker gave: a name that
// ends in ".exe" keeps it. Refuses a name no Windows folder takes.
std::string ProgramFileName(std::string name) {
  // "Fix.EXE" becomes "Fix" here and "Fix.exe" at the end. The size test leaves a bare ".exe" as
  // it is.
  if (name.size() > 4 && UpperCase(name).ends_with(".EXE")) name.resize(name.size() - 4);
  if (name.empty()) throw Refusal("the program needs a name (fix makes fix.exe)");
  for (const char c : name) {
    // Without the cast, a signed char would make every byte of a non-ASCII letter count as a
    // control character.
    if (static_cast<unsigned char>(c) < 0x20 || kNotInFileNames.find(c) != std::string_view::npos) {
      throw Refusal("the program's name \"" + name + "\" cannot be a file name on Windows: it holds \"" +
                    std::string(1, c) + "\"; none of \\ / : * ? \" < > | may stand in it");
    }
  }
  if (name.back() == '.' || name.back() == ' ') {
    throw Refusal("the program's name \"" + name + "\" cannot be a file name on Windows: it ends in \"" +
                  std::string(1, name.back()) + "\"");
  }
  // Only the part before the first dot decides: "nul.tar" gives "NUL" and is refused, while
  // "console" passes.
  const std::string device = UpperCase(name.substr(0, name.find('.')));
  for (const std::string_view kept : kDeviceNames) {
    if (device == kept) {
      throw Refusal("the program's name \"" + name + "\" cannot be a file name on Windows: " + std::string(kept) +
                    " names a device there");
    }
  }
  return name + ".exe";
}

}  // namespace

// The pointer stays good until this input is received again or dropped. For a size of 0 it may be
// null without a failure, so the caller has to look at the size too.
std::uint8_t* MakerSession::ReceiveInput(MakerInput input, std::size_t size, std::string name) {
  std::optional<Held>& held = inputs_[static_cast<std::size_t>(input)];
  // The old file goes first, so that the two are never held at once.
  DropInput(input);
  try {
    held.emplace(Held{std::move(name), Bytes(size)});
  } catch (const std::bad_alloc&) {
    held.reset();
    return nullptr;
  }
  return held->bytes.data();
}

void MakerSession::DropInput(MakerInput input) {
  inputs_[static_cast<std::size_t>(input)].reset();
  // The other inputs have no part in the diff, so a new picture or text leaves it in place.
  if (input == MakerInput::Original || input == MakerInput::Modified) kept_.diff.reset();
}

bool MakerSession::Make(const MakerSettings& settings, MakePurpose purpose) {
  const auto named = [&](MakerInput input) -> std::optional<NamedInput> {
    const std::optional<Held>& held = inputs_[static_cast<std::size_t>(input)];
    if (!held) return std::nullopt;
    return NamedInput{held->name, held->bytes};
  };
  const auto report = [](MakerReport kind, const ReportData& data) { SendToMakerPage(kind, data); };
  try {
    const std::string program = ProgramFileName(settings.name);
    MakeRequest request;
    request.program = named(MakerInput::Program).value_or(NamedInput{"form.exe", {}});
    const auto ips = named(MakerInput::Ips);
    const auto original = named(MakerInput::Original);
    const auto modified = named(MakerInput::Modified);
    // As the command line takes them: --ips (with the original as --expect),
    // or --original with --modified.
    std::optional<std::string> missing;
    // This case comes first because an .ips beside a modified file names two patches; it is turned
    // down even when the original is held as well.
    if (ips && modified) {
      missing = "with a ready .ips, give the original alone (the file it is for), or give the original and the "
                "modified file without the .ips";
    } else if (ips) {
      request.patch = PatchFromIps{*ips};
      request.expect = original;
    } else if (original && modified) {
      const bool keepTail = (settings.options & kMakerKeepTail) != 0;
      const DiffLayout layout = (settings.options & kMakerDisjoint) != 0 ? DiffLayout::kDisjoint : DiffLayout::kLayered;
      // Must come before the diff is lent out below: with keepTail going from false to true, the
      // old diff would otherwise be taken for the new settings.
      if (keepTail != kept_.keepTail || layout != kept_.layout) kept_ = {keepTail, layout, std::nullopt};
      request.patch = PatchFromFiles{*original, *modified, keepTail, layout, &kept_.diff};
    } else if (original || modified) {
      missing = std::string("the patch is made of the original and the modified file: give the ") +
                (original ? "modified" : "original") + " file too";
    } else {
      missing = "no patch: give the .ips patch, or the original and the modified file to make it of";
    }
    if (missing) {
      // A throw here lands in the catch below and becomes the Refusal report; a preview reports
      // the same text as Missing and goes on.
      if (purpose == MakePurpose::Ship) throw Refusal(*missing);
      report(MakerReport::Missing, {.text = *missing});
      request.patch = PatchFromIps{{kNoPatchYet, kEmptyPatch}};
    }
    request.date = settings.date;
    request.picture = named(MakerInput::Picture);
    request.pictureFit = (settings.options & kMakerPictureFit) != 0 ? PictureFit::Letterbox : PictureFit::Cover;
    request.music = named(MakerInput::Music);
    request.text = named(MakerInput::Text);
    // A preview leaves the page out even when its option bit is set and the file is held.
    if (purpose == MakePurpose::Ship && (settings.options & kMakerWithPage) != 0) {
      request.page = named(MakerInput::Page);
    }
    request.out = {program, SideFileName(program, kMusicExtension), SideFileName(program, kTextExtension),
                   SideFileName(program, kPageExtension)};
    request.stepBegins = [&](MakeStep step) {
      report(MakerReport::StepBegins, {.number = static_cast<double>(step)});
    };

    // A refusal thrown in here skips the warnings and outputs below; only Missing and StepBegins
    // can have been sent by then.
    MadePatchProgram made = MakePatchProgram(request);
    for (const std::string& warning : made.warnings) report(MakerReport::Warning, {.text = warning});
    if (made.identity) report(MakerReport::Identity, {.text = IdentityLine({made.identity, std::nullopt})});
    for (const MadeOutput& output : made.outputs) {
      // The text and bytes are views into made, which ends with this block, so the receiver must
      // copy what it keeps during the call.
      report(MakerReport::Output, {.text = output.name, .bytes = output.bytes,
                                   .number = static_cast<double>(output.kind)});
    }
    std::string summary;
    for (const std::string& line : MadeSummary(request, made)) summary += (summary.empty() ? "" : "\n") + line;
    // -1 tells a preview that lacks its patch from a real patch with 0 records.
    report(MakerReport::Made, {.text = summary, .number = missing ? -1.0 : static_cast<double>(made.records)});
    return true;
  } catch (const Refusal& refusal) {
    report(MakerReport::Refusal, {.text = refusal.what()});
  } catch (const InternalError& error) {
    report(MakerReport::Refusal, {.text = std::string("internal error: ") + error.what()});
  } catch (const std::bad_alloc&) {
    // A literal needs no allocation, which could fail again here.
    report(MakerReport::Refusal, {.text = "not enough memory"});
  }
  return false;
}
