// pakwright html: fix.html, the page that runs a patch program in any
// browser, with its picture, text and music.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "commands/commands.h"
#include "files/input_file.h"
#include "files/output_file.h"
#include "files/shipped_files.h"
#include "files/side_files.h"
#include "patch/file_name.h"
#include "program/make_patch_page.h"

namespace {

struct HtmlOptions {
  std::string program;
  std::string out;
  std::string page;
};

// Settles all the names first, then reads the program, its side files and the page template into
// memory, and stages the result only when the page has been made.
int RunHtml(const HtmlOptions& options) {
  // Without --out the page takes the program's name with the page extension: fix.exe gives
  // fix.html beside it.
  const std::string out = options.out.empty() ? SideFileName(options.program, kPageExtension) : options.out;
  const std::string page = PagePath(options.page);
  const std::string textName = SideFileName(options.program, kTextExtension);
  const std::string musicName = SideFileName(options.program, kMusicExtension);
  OutputFiles output;
  // Both side files count as inputs even before it is known whether they exist. With fix.exe, an
  // --out of fix.txt would otherwise put the page where the program's text belongs.
  output.Plan(out, "the page", {options.program, page, textName, musicName});
  const Bytes program = ReadWholeFile(options.program);
  // The side files beside the program, as the program finds them there.
  const std::optional<Bytes> text = ReadIfThere(textName);
  // A missing side file is no error here: the optional stays empty and the page is made without
  // it. The program and the template are read with ReadWholeFile instead, since no page can be
  // made without them.
  const std::optional<Bytes> music = ReadIfThere(musicName);
  const Bytes pageBytes = ReadWholeFile(page);

  // Each input goes in with its name beside its bytes; the buffers are locals of this function and
  // outlive the call.
  const MadePatchPage made =
      MakePatchPage({{options.program, program}, {page, pageBytes}, NamedIfRead(textName, text),
                     NamedIfRead(musicName, music)});
  PrintWarnings(made.warnings);
  output.Stage(out, made.bytes);
  output.Commit();
  std::printf("%s: %s with %s%s%s\n", out.c_str(), FileNameOf(options.program).c_str(),
              CountText(made.records, "record").c_str(), text ? ", its text" : "", music ? ", its music" : "");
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
  // Shared with the returned lambda, since parsing fills these fields after this function has
  // ended.
  auto options = std::make_shared<HtmlOptions>();
  html->add_option("PROGRAM", options->program, "the patch program, e.g. fix.exe")->required()->type_name("");
  html->add_option("-o,--out", options->out, "the page (default: NAME.html beside PROGRAM)")->type_name("FILE");
  html->add_option("--page", options->page, "the web build's form.html")->type_name("FILE");
  return {html, [options] { return RunHtml(*options); }};
}
