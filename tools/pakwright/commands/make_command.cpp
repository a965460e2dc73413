// pakwright make: form.exe with the patch, its creation date and picture
// stamped in, and the music and information text beside it: a folder
// ready to ship.

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "checked_diff.h"
#include "commands.h"
#include "creation_date.h"
#include "info_text_file.h"
#include "input_file.h"
#include "layout_option.h"
#include "output_file.h"
#include "patch/file_name.h"
#include "patch_page.h"
#include "patch_program.h"
#include "picture.h"
#include "refusal.h"
#include "side_files.h"
#include "song_check.h"

namespace {

struct MakeOptions {
  std::string program;
  // The patch: a file, or made from the two files it turns one into the other.
  std::string ips;
  std::string original;
  std::string modified;
  bool keepTail = false;
  DiffLayout layout = DiffLayout::kLayered;
  std::string out;
  std::string date;
  std::string picture;
  bool pictureFit = false;
  std::string music;
  std::string text;
  // The page that runs it in a browser, beside it.
  bool html = false;
  std::string page;
};

std::string NowText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return DateText(local);
}

// Messages about one input file name it first.
void AddWarnings(std::vector<std::string>& to, const std::string& file, const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) to.push_back(file + ": " + warning);
}

// A side file the program will find although this run does not write it.
void WarnOfLeftOver(std::vector<std::string>& warnings, const std::string& name, const std::string& effect) {
  std::error_code error;
  if (std::filesystem::is_regular_file(name, error)) warnings.push_back(name + " is left from before: " + effect);
}

// The IPS patch, given or made; name names it in messages.
Bytes ThePatch(const MakeOptions& options, std::string& name, std::vector<std::string>& warnings) {
  if (!options.ips.empty()) {
    name = options.ips;
    return ReadWholeFile(options.ips);
  }
  name = "the patch from " + options.original + " to " + options.modified;
  const InputFile original(options.original);
  const InputFile modified(options.modified);
  IpsDiff diff = CheckedDiff(original.Bytes(), modified.Bytes(),
                             {options.keepTail, options.original, options.modified, options.layout});
  warnings.insert(warnings.end(), diff.warnings.begin(), diff.warnings.end());
  return std::move(diff.patch);
}

int RunMake(const MakeOptions& options) {
  if (options.ips.empty() && options.original.empty()) {
    throw CLI::RequiredError("--ips (or --original with --modified)");
  }
  const std::string date = options.date.empty() ? NowText() : options.date;
  if (const auto problem = DateTextProblem(date)) throw Refusal(*problem);

  const std::string musicOut = SideFileName(options.out, kMusicExtension);
  const std::string textOut = SideFileName(options.out, kTextExtension);
  const std::string& program = options.program;
  const std::string& ips = options.ips;
  const std::string& original = options.original;
  const std::string& modified = options.modified;
  const std::string& picture = options.picture;
  RefuseWritingOverInputs(options.out, {program, ips, original, modified, picture, options.music, options.text},
                          "the patch program");
  if (!options.music.empty()) {
    RefuseWritingOverInputs(musicOut, {program, ips, original, modified, picture, options.text}, "the music");
  }
  if (!options.text.empty()) {
    RefuseWritingOverInputs(textOut, {program, ips, original, modified, picture, options.music},
                            "the information text");
  }
  const std::string htmlOut = SideFileName(options.out, kPageExtension);
  const std::string page = options.html ? PagePath(options.page) : std::string();
  if (options.html) {
    RefuseWritingOverInputs(htmlOut, {program, ips, original, modified, picture, options.music, options.text, page},
                            "the page");
  }

  std::vector<std::string> warnings;
  const Bytes programBytes = ReadWholeFile(program);
  std::string patchName;
  const Bytes patch = ThePatch(options, patchName, warnings);
  std::optional<Bytes> pixels;
  if (!options.picture.empty()) {
    pixels = PicturePixels(ReadWholeFile(options.picture), options.picture,
                           options.pictureFit ? PictureFit::Letterbox : PictureFit::Cover);
  }
  Bytes module;
  SongCheck song;
  if (!options.music.empty()) {
    module = ReadWholeFile(options.music);
    song = CheckSong(module);
    if (song.refusal) throw Refusal(options.music + ": the program would not play it: " + *song.refusal);
    AddWarnings(warnings, options.music, song.warnings);
  } else {
    WarnOfLeftOver(warnings, musicOut, "the program will play it (give --music, or remove it)");
  }
  InfoTextFile info;
  if (!options.text.empty()) {
    info = PrepareInfoText(ReadWholeFile(options.text));
    AddWarnings(warnings, options.text, info.warnings);
  } else {
    WarnOfLeftOver(warnings, textOut,
                   "the program will show it instead of its own description (give --text, or remove it)");
  }

  const MadeProgram made = MakePatchProgram(programBytes, patch, patchName, date, pixels);
  warnings.insert(warnings.begin(), made.warnings.begin(), made.warnings.end());
  Bytes patchPage;
  if (options.html) {
    // What the program will find beside it: the files written now, or those
    // left from before.
    CarriedFiles carried = CarriedFilesBeside(options.out);
    if (!options.music.empty()) carried.music = module;
    if (!options.text.empty()) carried.text = info.bytes;
    patchPage = MakePatchPage(ReadWholeFile(page), page, made.bytes, FileNameOf(options.out), carried);
  }
  PrintWarnings(warnings);

  // The program goes last, so that it never stands without its music.
  OutputFiles output;
  if (!options.music.empty()) output.Stage(musicOut, module);
  if (!options.text.empty()) output.Stage(textOut, info.bytes);
  output.Stage(options.out, made.bytes, OutputFiles::Kind::Program);
  if (options.html) output.Stage(htmlOut, patchPage);
  output.Commit();

  std::printf("%s: %s, created %s\n", options.out.c_str(), CountText(made.records, "record").c_str(), date.c_str());
  if (!options.music.empty()) {
    std::printf("%s: the music, \"%s\", %s\n", musicOut.c_str(), song.title.c_str(),
                CountText(song.channels, "channel").c_str());
  }
  if (!options.text.empty()) {
    std::string changes;
    for (const std::string& change : info.changes) changes += (changes.empty() ? " (" : ", ") + change;
    std::printf("%s: the information text%s\n", textOut.c_str(), changes.empty() ? "" : (changes + ")").c_str());
  }
  if (options.html) std::printf("%s: the page that runs it in a browser\n", htmlOut.c_str());
  return kDone;
}

}  // namespace

Command AddMakeCommand(CLI::App& pakwright) {
  CLI::App* make = pakwright.add_subcommand("make", "writes a patch program, with its music and text beside it");
  make->footer(
      "The program gets its creation date and picture stamped in, and the IPS\n"
      "patch appended: --ips, or the patch \"pakwright diff\" makes of --original\n"
      "and --modified, with the same refusals. The music and the text go beside\n"
      "it as NAME.xm and NAME.txt (NAME: its name without the extension), where\n"
      "it looks for them. The picture is scaled to cover 318 x 224 with its centre\n"
      "kept, or with --picture-fit shown whole on black. The module must load in\n"
      "the program's own player. The text is written as the program shows it:\n"
      "CR LF line ends, UTF-8 made Windows-1252. Every input is checked before\n"
      "anything is written.");
  auto options = std::make_shared<MakeOptions>();
  make->add_option("--program", options->program, "form.exe, without a patch")
      ->required()
      ->type_name("FILE");
  // The help shows the option's value alone; which options go together
  // is said in the descriptions and, when broken, in the error.
  CLI::Option* ips =
      make->add_option("--ips", options->ips, "the IPS patch it applies")->type_name("FILE")->option_text("FILE");
  CLI::Option* original =
      make->add_option("--original", options->original, "or, for a patch made here: the file as it is")
          ->type_name("FILE")
          ->option_text("FILE");
  CLI::Option* modified = make->add_option("--modified", options->modified, "and the file as it must become")
                              ->type_name("FILE")
                              ->option_text("FILE");
  original->needs(modified)->excludes(ips);
  modified->needs(original)->excludes(ips);
  make->add_flag("--keep-tail", options->keepTail, "as for diff: allows a shorter --modified")
      ->needs(original)
      ->option_text(" ");
  AddLayoutOption(*make, options->layout)->needs(original);
  make->add_option("--out", options->out, "the patch program, e.g. dist/fix.exe")
      ->required()
      ->type_name("FILE");
  make->add_option("--date", options->date, "its creation date (default: now)")
      ->type_name("\"MM/DD/YYYY H:MM:SS\"");
  CLI::Option* picture =
      make->add_option("--picture", options->picture,
                       "its background: PNG, JPEG, BMP, GIF or TGA")
          ->type_name("FILE");
  make->add_flag("--picture-fit", options->pictureFit, "shows all of the picture, on black")
      ->needs(picture)
      ->option_text(" ");
  make->add_option("--music", options->music, "the XM module it plays")->type_name("SONG.xm");
  make->add_option("--text", options->text, "the information text it shows")->type_name("INFO.txt");
  CLI::Option* html =
      make->add_flag("--html", options->html, "writes NAME.html beside it: the page that runs it in a browser")
          ->option_text(" ");
  make->add_option("--page", options->page, "with --html: the web build's form.html (see html --help)")
      ->needs(html)
      ->type_name("FILE");
  return {make, [options] { return RunMake(*options); }};
}
