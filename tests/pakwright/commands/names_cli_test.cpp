// pakwright with the names patch makers give their files, in any script:
// every command takes them, writes under them and prints them as given.

#include <gtest/gtest.h>

#include "demo_tune.h"
#include "ips_builder.h"
#include "pe_fixture.h"
#include "tool_folder.h"

namespace {

// Japanese, Cyrillic and accented letters, and a space.
const std::string kName = "日本語 Жёлтый café";

// Fixture whose input files, apart from form.exe and web.html, have names with letters outside
// ASCII and spaces. The contents are plain, so that a failure points at the handling of names
// rather than of data.
class NamedFiles : public ToolFolder {
 protected:
  void SetUp() override {
    ToolFolder::SetUp();
    Write("form.exe", MakePeFixture().bytes);
    Write(kName + ".bin", "The quick brown fox jumps over the lazy dog.");
    Write(kName + " fixed.bin", "The quick brown cat jumps over the lazy dog!!");
    Write(kName + ".xm", DemoTuneBytes());
    Write(kName + ".txt", "My fix\n");
    Write("web.html", R"(<html><script type="application/octet-stream" id="form-carried"></script></html>)");
  }
  // Single quotes keep a name with spaces together as one argument. This holds as long as the name
  // has no single quote of its own.
  static std::string Quoted(const std::string& name) { return "'" + name + "'"; }
};

}  // namespace

// One chain through the commands, where each step uses what an earlier one wrote: diff makes the
// patch, make builds the program from it, then inspect, extract, html and apply read that program.
// The order cannot be changed freely, and apply comes last because it changes the original.
TEST_F(NamedFiles, EveryCommandTakesThemAndPrintsThemAsGiven) {
  const std::string original = kName + ".bin", modified = kName + " fixed.bin", patch = kName + ".ips";
  ASSERT_EQ(Run("diff " + Quoted(original) + " " + Quoted(modified) + " -o " + Quoted(patch)), 0) << err_;
  EXPECT_EQ(out_, patch + ": 2 records (0 runs), 23 bytes\n");

  // The folder does not exist yet and is not ASCII either, so make has to create it under that
  // name.
  const std::string program = "папка/" + kName + ".exe";
  ASSERT_EQ(Run("make --program form.exe --ips " + Quoted(patch) + " --music " + Quoted(kName + ".xm") + " --text " +
                Quoted(kName + ".txt") + " --date '09/21/2016 6:16:11' --html --page web.html --out " +
                Quoted(program)),
            0)
      << err_;
  EXPECT_EQ(err_, "");
  EXPECT_EQ(out_, program + ": 2 records, created 09/21/2016 6:16:11\n" + "папка/" + kName +
                      ".xm: the music, \"form demo tune\", 6 channels\n" + "папка/" + kName +
                      ".txt: the information text (line ends made CR LF)\n" + "папка/" +
                      kName + ".html: the page that runs it in a browser\n");
  // The patch is the last thing in the program, so a tail as long as the patch must equal it byte
  // for byte.
  EXPECT_EQ(Read(program).substr(Read(program).size() - Read(patch).size()), Read(patch));
  // The music is copied unchanged and can be compared whole; the text cannot, since its line ends
  // become CR LF.
  EXPECT_EQ(Read("папка/" + kName + ".xm"), Read(kName + ".xm"));

  ASSERT_EQ(Run("inspect " + Quoted(program)), 0) << err_;
  EXPECT_NE(out_.find("creation date: 09/21/2016 6:16:11\n"), std::string::npos) << out_;

  const std::string back = kName + " back.ips";
  ASSERT_EQ(Run("extract " + Quoted(program) + " -o " + Quoted(back)), 0) << err_;
  EXPECT_EQ(out_, back + ": 2 records, 23 bytes\n");
  EXPECT_EQ(Read(back), Read(patch));

  const std::string page = kName + " page.html";
  ASSERT_EQ(Run("html " + Quoted(program) + " -o " + Quoted(page) + " --page web.html"), 0) << err_;
  // The page is printed with the path given, but the program by its bare file name, without the
  // folder.
  EXPECT_EQ(out_, page + ": " + kName + ".exe with 2 records, its text, its music\n");

  ASSERT_EQ(Run("apply " + Quoted(program) + " " + Quoted(original) + " --backup"), 0) << err_;
  EXPECT_EQ(out_, original + "_backup: the backup copy of " + original + "\n" + original + ": 2 records applied\n");
  // The patch came from these two files, so applying it closes the circle: the 44 bytes of the
  // original become the 45 of the modified file.
  EXPECT_EQ(Read(original), Read(modified));
  EXPECT_EQ(Read(original + "_backup"), "The quick brown fox jumps over the lazy dog.");
}

// The first message is compared whole, so a name that was escaped, cut or written in another
// encoding would fail. In the second case one file is both inputs and the output; the clash with
// the output is refused with 1 instead of the warning that identical files get.
TEST_F(NamedFiles, RefusalsNameThemAsGiven) {
  const std::string missing = kName + " missing.bin";
  EXPECT_EQ(Run("diff " + Quoted(missing) + " " + Quoted(kName + ".bin") + " -o out.ips"), 1);
  EXPECT_EQ(err_, "pakwright: cannot read " + missing + ": No such file or directory; nothing written\n");
  EXPECT_EQ(Run("diff " + Quoted(kName + ".bin") + " " + Quoted(kName + ".bin") + " -o " + Quoted(kName + ".bin")),
            1);
  EXPECT_NE(err_.find(kName + ".bin is " + kName + ".bin itself"), std::string::npos) << err_;
}
