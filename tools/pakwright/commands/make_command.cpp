// pakwright make: form.exe with the patch, its creation date and picture
// stamped in, and the music and information text beside it: a folder
// ready to ship.

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "commands/commands.h"
#include "commands/layout_option.h"
#include "files/input_file.h"
#include "files/output_file.h"
#include "files/shipped_files.h"
#include "files/side_files.h"
#include "program/creation_date.h"
#include "program/make_patch_program.h"
#include "program/make_summary.h"
#include "refusal.h"

namespace {

struct MakeOptions {
  std::string program;
  // The patch: a file, or made from the two files it turns one into the other.
  std::string ips;
  // With --ips: the file it is for, whose identity the program carries.
  std::string expect;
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
  // std::localtime, which both systems' C libraries have (localtime_r is
  // POSIX's only); its shared result is taken at once, before the work.
  const std::time_t now = std::time(nullptr);
  return DateText(*std::localtime(&now));
}

std::optional<Bytes> ReadIfGiven(const std::string& path) {
  if (path.empty()) return std::nullopt;
  return ReadWholeFile(path);
}

std::optional<ByteSpan> ViewOf(const std::optional<Bytes>& bytes) {
  if (!bytes) return std::nullopt;
  return ByteSpan(*bytes);
}

int RunMake(const MakeOptions& options) {
  if (options.ips.empty() && options.original.empty()) {
    throw CLI::RequiredError("--ips (or --original with --modified)");
  }
  const std::string date = options.date.empty() ? NowText() : options.date;

  const OutputNames out{options.out, SideFileName(options.out, kMusicExtension),
                        SideFileName(options.out, kTextExtension), SideFileName(options.out, kPageExtension)};
  const std::string program = ProgramPath(options.program);
  const std::string& ips = options.ips;
  const std::string& expect = options.expect;
  const std::string& original = options.original;
  const std::string& modified = options.modified;
  const std::string& picture = options.picture;
  const std::string page = options.html ? PagePath(options.page) : std::string();
  // What is read, the side files a page carries from before included: no
  // output may be any of them.
  std::vector<std::string> inputs = {program,  ips,     expect,        original,
                                     modified, picture, options.music, options.text, page};
  if (options.html && options.music.empty()) inputs.push_back(out.music);
  if (options.html && options.text.empty()) inputs.push_back(out.text);
  OutputFiles output;
  output.Plan(out.program, "the patch program", inputs);
  if (!options.music.empty()) output.Plan(out.music, "the music", inputs);
  if (!options.text.empty()) output.Plan(out.text, "the information text", inputs);
  if (options.html) output.Plan(out.page, "the page", inputs);

  // Every input, in the order the work takes them.
  const Bytes programBytes = ReadWholeFile(program);
  std::optional<Bytes> ipsBytes;
  std::optional<InputFile> expectFile;
  std::optional<InputFile> originalFile;
  std::optional<InputFile> modifiedFile;
  if (!ips.empty()) {
    ipsBytes = ReadWholeFile(ips);
    if (!expect.empty()) expectFile.emplace(expect);
  } else {
    originalFile.emplace(original);
    modifiedFile.emplace(modified);
  }
  const std::optional<Bytes> pictureBytes = ReadIfGiven(picture);
  const std::optional<Bytes> musicBytes = ReadIfGiven(options.music);
  const std::optional<Bytes> textBytes = ReadIfGiven(options.text);
  // What lies beside the patch program from before; the page carries what
  // the program will find there.
  std::optional<Bytes> textBeside;
  std::optional<Bytes> musicBeside;
  std::optional<Bytes> pageBytes;
  if (options.html) {
    textBeside = ReadIfThere(out.text);
    musicBeside = ReadIfThere(out.music);
    pageBytes = ReadWholeFile(page);
  }

  MakeRequest request;
  request.program = {program, programBytes};
  if (ipsBytes) {
    request.patch = PatchFromIps{{ips, *ipsBytes}};
    if (expectFile) request.expect = NamedInput{expect, expectFile->Bytes()};
  } else {
    request.patch = PatchFromFiles{
        {original, originalFile->Bytes()}, {modified, modifiedFile->Bytes()}, options.keepTail, options.layout};
  }
  request.date = date;
  request.picture = NamedIfRead(picture, pictureBytes);
  request.pictureFit = options.pictureFit ? PictureFit::Letterbox : PictureFit::Cover;
  request.music = NamedIfRead(options.music, musicBytes);
  request.text = NamedIfRead(options.text, textBytes);
  request.page = NamedIfRead(page, pageBytes);
  request.out = out;
  request.musicBeside = {IsFileThere(out.music), ViewOf(musicBeside)};
  request.textBeside = {IsFileThere(out.text), ViewOf(textBeside)};
  const MadePatchProgram made = NamingAChangedInput([&] { return MakePatchProgram(request); });
  PrintWarnings(made.warnings);

  for (const MadeOutput& file : made.outputs) {
    output.Stage(file.name, file.bytes, file.kind == OutputKind::Program ? FileMode::Program : FileMode::Data);
  }
  output.Commit();

  for (const std::string& line : MadeSummary(request, made)) std::printf("%s\n", line.c_str());
  return kDone;
}

}  // namespace

Command AddMakeCommand(CLI::App& pakwright) {
  CLI::App* make = pakwright.add_subcommand("make", "writes a patch program, with its music and text beside it");
  make->footer(
      "The program gets its creation date and picture stamped in, and the IPS\n"
      "patch appended: --ips, or the patch \"pakwright diff\" makes of --original\n"
      "and --modified, with the same refusals. With --original and --modified,\n"
      "or --ips with --expect, it also carries the size and CRC-32 of the file the\n"
      "patch is for and of the file it makes of it: it then tells a wrong file,\n"
      "or one already patched, before it writes a byte (--ips alone checks\n"
      "nothing). The music and the text go beside it as NAME.xm and NAME.txt\n"
      "(NAME: its name without the extension), where it looks for them. The\n"
      "picture is scaled to cover 318 x 224 with its centre kept, or with\n"
      "--picture-fit shown whole on black. The module must load in the\n"
      "program's own player. The text is written as the program shows it: CR LF\n"
      "line ends, UTF-8 made Windows-1252. Every input is checked before anything\n"
      "is written.");
  auto options = std::make_shared<MakeOptions>();
  make->add_option("--program", options->program, "form.exe, without a patch (default: the one beside pakwright)")
      ->type_name("FILE");
  // The help shows the option's value alone; which options go together
  // is said in the descriptions and, when broken, in the error.
  CLI::Option* ips =
      make->add_option("--ips", options->ips, "the IPS patch it applies")->type_name("FILE")->option_text("FILE");
  make->add_option("--expect", options->expect, "with --ips: the file it is for, which the program will check")
      ->needs(ips)
      ->type_name("FILE")
      ->option_text("FILE");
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
  // A date of another form is a mistake in the command line, named as one.
  const CLI::Validator isDate(
      [](std::string& text) {
        const auto problem = DateTextProblem(text);
        return problem ? *problem : std::string();
      },
      "", "date");
  make->add_option("--date", options->date, "its creation date (default: now)")
      ->type_name("\"MM/DD/YYYY H:MM:SS\"")
      ->check(isDate);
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
