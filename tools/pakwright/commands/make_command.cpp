// pakwright make: form.exe with the patch, its creation date and picture
// stamped in, and the music and information text beside it: a folder
// ready to ship.

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "commands.h"
#include "creation_date.h"
#include "info_text_file.h"
#include "output_file.h"
#include "patch_program.h"
#include "picture.h"
#include "refusal.h"
#include "side_files.h"
#include "song_check.h"

namespace {

struct MakeOptions {
  std::string program;
  std::string ips;
  std::string out;
  std::string date;
  std::string picture;
  bool pictureFit = false;
  std::string music;
  std::string text;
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

int RunMake(const MakeOptions& options) {
  if (options.ips.empty()) throw CLI::RequiredError("--ips");
  const std::string date = options.date.empty() ? NowText() : options.date;
  if (const auto problem = DateTextProblem(date)) throw Refusal(*problem);

  const std::string musicOut = SideFileName(options.out, kMusicExtension);
  const std::string textOut = SideFileName(options.out, kTextExtension);
  RefuseWritingOverInputs(options.out, {options.program, options.ips, options.picture, options.music, options.text},
                          "the patch program");
  if (!options.music.empty()) {
    RefuseWritingOverInputs(musicOut, {options.program, options.ips, options.picture, options.text}, "the music");
  }
  if (!options.text.empty()) {
    RefuseWritingOverInputs(textOut, {options.program, options.ips, options.picture, options.music},
                            "the information text");
  }

  std::vector<std::string> warnings;
  const Bytes program = ReadWholeFile(options.program);
  const Bytes ips = ReadWholeFile(options.ips);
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
    WarnOfLeftOver(warnings, textOut, "the program will show it instead of its own description (give --text, or remove it)");
  }

  const MadeProgram made = MakePatchProgram(program, ips, options.ips, date, pixels);
  warnings.insert(warnings.begin(), made.warnings.begin(), made.warnings.end());
  PrintWarnings(warnings);

  // The program goes last, so that it never stands without its music.
  OutputFiles output;
  if (!options.music.empty()) output.Stage(musicOut, module);
  if (!options.text.empty()) output.Stage(textOut, info.bytes);
  output.Stage(options.out, made.bytes);
  output.Commit();

  std::printf("%s: %zu records, created %s\n", options.out.c_str(), made.records, date.c_str());
  if (!options.music.empty()) {
    std::printf("%s: the music, \"%s\", %s\n", musicOut.c_str(), song.title.c_str(),
                CountText(song.channels, "channel").c_str());
  }
  if (!options.text.empty()) {
    std::string changes;
    for (const std::string& change : info.changes) changes += (changes.empty() ? " (" : ", ") + change;
    std::printf("%s: the information text%s\n", textOut.c_str(), changes.empty() ? "" : (changes + ")").c_str());
  }
  return kDone;
}

}  // namespace

Command AddMakeCommand(CLI::App& pakwright) {
  CLI::App* make = pakwright.add_subcommand("make", "writes a patch program, with its music and text beside it");
  make->footer(
      "The program gets its creation date and picture stamped in, and the IPS\n"
      "patch appended. The music and the text go beside it as NAME.xm and\n"
      "NAME.txt (NAME: its name without the extension), where it looks for them.\n"
      "The picture is scaled to cover 318 x 224 with its centre kept, or with\n"
      "--picture-fit shown whole on black. The module must load in the program's\n"
      "own player. The text is written as the program shows it: CR LF line ends,\n"
      "UTF-8 made Windows-1252. Every input is checked before anything is written.");
  auto options = std::make_shared<MakeOptions>();
  make->add_option("--program", options->program, "form.exe, without a patch")
      ->required()
      ->type_name("FILE");
  make->add_option("--ips", options->ips, "the IPS patch it applies")->type_name("FILE");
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
      ->needs(picture);
  make->add_option("--music", options->music, "the XM module it plays")->type_name("SONG.xm");
  make->add_option("--text", options->text, "the information text it shows")->type_name("INFO.txt");
  return {make, [options] { return RunMake(*options); }};
}
