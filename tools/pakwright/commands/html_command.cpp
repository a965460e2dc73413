// pakwright html: fix.html, the page that runs a patch program in any
// browser, with its picture, text and music.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "output_file.h"
#include "patch/file_name.h"
#include "patch_page.h"
#include "refusal.h"
#include "side_files.h"
#include "song_check.h"

namespace {

struct HtmlOptions {
  std::string program;
  std::string out;
  std::string page;
};

int RunHtml(const HtmlOptions& options) {
  const std::string out = options.out.empty() ? SideFileName(options.program, kPageExtension) : options.out;
  const std::string page = PagePath(options.page);
  RefuseWritingOverInputs(out, {options.program, page, SideFileName(options.program, kTextExtension),
                                SideFileName(options.program, kMusicExtension)},
                          "the page");
  const Bytes program = ReadWholeFile(options.program);
  const CheckedProgram checked = CheckPatchProgram(program);
  const CarriedFiles carried = CarriedFilesBeside(options.program);
  // The music beside the program, as make takes it with --music.
  std::vector<std::string> warnings = checked.warnings;
  if (carried.music) {
    const std::string music = SideFileName(options.program, kMusicExtension);
    const SongCheck song = CheckSong(*carried.music);
    if (song.refusal) throw Refusal(music + ": the program would not play it: " + *song.refusal);
    for (const std::string& warning : song.warnings) warnings.push_back(music + ": " + warning);
  }
  const Bytes made = MakePatchPage(ReadWholeFile(page), page, program, FileNameOf(options.program), carried);
  PrintWarnings(warnings);
  WriteWholeFile(out, made);
  std::printf("%s: %s with %s%s%s\n", out.c_str(), FileNameOf(options.program).c_str(),
              CountText(checked.records, "record").c_str(), carried.text ? ", its text" : "",
              carried.music ? ", its music" : "");
  return kDone;
}

}  // namespace

Command AddHtmlCommand(CLI::App& pakwright) {
  CLI::App* html = pakwright.add_subcommand("html", "writes the page that runs a patch program in a browser");
  html->footer(
      "One file that anyone opens from disk in a browser: the program's window\n"
      "with its picture, its text and its music, and its patch applied by the\n"
      "program's own code, the patched file handed back as a download. It\n"
      "carries PROGRAM whole, with NAME.txt and NAME.xm if they lie beside it.\n"
      "The page is the web build's form.html: --page, else the form.html beside\n"
      "pakwright, else the web build's of the tree pakwright was built from.");
  auto options = std::make_shared<HtmlOptions>();
  html->add_option("PROGRAM", options->program, "the patch program, e.g. fix.exe")->required()->type_name("");
  html->add_option("-o,--out", options->out, "the page (default: NAME.html beside PROGRAM)")->type_name("FILE");
  html->add_option("--page", options->page, "the web build's form.html")->type_name("FILE");
  return {html, [options] { return RunHtml(*options); }};
}
