// pakwright html and make --html as patch makers run them: the page that
// runs a patch program in a browser, carrying the program and the text and
// music beside it; refused, with nothing written, for what the program
// could not run.

#include <gtest/gtest.h>

#include <filesystem>

#include "demo_tune.h"
#include "ips_builder.h"
#include "pe_fixture.h"
#include "tool_folder.h"
#include "xm_fixtures.h"
#include "xm_writer.h"

namespace fs = std::filesystem;

namespace {

// The empty script element marks the place in the page where the carried parts go. The html
// command looks for it, refuses a page without it, and leaves none of it in the page it writes.
const std::string kMarker = R"(<script type="application/octet-stream" id="form-carried"></script>)";
const std::string kPage = "<html>" + kMarker + "</html>\n";

// Fixture for the html tests: a form.exe without a payload, a patch of one data record and one
// run, and the smallest page that has the marker. The tests build their patch programs from these
// with make first, since html refuses the bare form.exe.
class HtmlCommand : public ToolFolder {
 protected:
  void SetUp() override {
    ToolFolder::SetUp();
    Write("form.exe", MakePeFixture().bytes);
    Write("fix.ips", IpsBuilder().Plain(0x10, "AB").Run(0x20, 3, 0xFF).End());
    Write("web.html", kPage);
  }

  // Whether the page carries a part with this id.
  bool Carries(const std::string& page, const std::string& id) const {
    // The dash after "form-carried" matters: the marker's own id ends there, so a page that was
    // never filled does not count as carrying a part.
    return Read(page).find("id=\"form-carried-" + id + "\"") != std::string::npos;
  }
};

}  // namespace

// The text and the music are not named on the command line. They are found beside the program by
// its name, so dist/fix.exe brings dist/fix.txt and dist/fix.xm, and the page defaults to
// dist/fix.html.
TEST_F(HtmlCommand, WritesNameHtmlBesideTheProgramWithItsTextAndMusic) {
  ASSERT_EQ(Run("make --program form.exe --ips fix.ips --out dist/fix.exe"), 0) << err_;
  Write("dist/fix.txt", "Read me");
  Write("dist/fix.xm", DemoTuneBytes());
  ASSERT_EQ(Run("html dist/fix.exe --page web.html"), 0) << err_;
  EXPECT_EQ(err_, "");
  EXPECT_EQ(out_, "dist/fix.html: fix.exe with 2 records, its text, its music\n");
  EXPECT_TRUE(Carries("dist/fix.html", "program"));
  EXPECT_TRUE(Carries("dist/fix.html", "text"));
  EXPECT_TRUE(Carries("dist/fix.html", "music"));
  EXPECT_EQ(Read("dist/fix.html").find(kMarker), std::string::npos);

  // Elsewhere with -o; without side files, none carried.
  fs::remove(folder_ / "dist/fix.txt");
  // Both side files have to go before the second run, or they would be picked up again: -o moves
  // the page, not the place where the program's companions are looked for.
  fs::remove(folder_ / "dist/fix.xm");
  ASSERT_EQ(Run("html dist/fix.exe -o page.html --page web.html"), 0) << err_;
  EXPECT_EQ(out_, "page.html: fix.exe with 2 records\n");
  EXPECT_TRUE(Carries("page.html", "program"));
  EXPECT_FALSE(Carries("page.html", "text"));
  EXPECT_FALSE(Carries("page.html", "music"));
}

// Each case has one fault in an otherwise usable set of files, so the message can be tied to it.
// tune.exe is a whole program whose fault lies in the tune.xm beside it.
TEST_F(HtmlCommand, RefusesWhatTheProgramCouldNotRunAndWritesNothing) {
  ASSERT_EQ(Run("make --program form.exe --ips fix.ips --out fix.exe"), 0) << err_;
  const std::string program = Read("fix.exe");
  // The program ends with the patch, so dropping 4 bytes takes "EOF" and the value byte of the run
  // before it. That leaves record 2 cut short, which is the record the message names.
  Write("cut.exe", program.substr(0, program.size() - 4));
  Write("tune.exe", program);
  xmwriter::Module module = BasicModule();
  // One sample more than the player takes; the module is otherwise the basic one.
  module.Instruments[0].Samples.assign(17, xmwriter::Sample::Pcm8({1, 2}));
  Write("tune.xm", xmwriter::WriteXm(module));
  Write("other.html", "<html></html>");
  const struct {
    const char* arguments;
    const char* says;
  } cases[] = {
      {"html form.exe --page web.html", "no payload signature: this is not a patch program"},
      {"html cut.exe --page web.html", "the payload is broken: record 2 at offset"},
      {"html tune.exe --page web.html", "tune.xm: the program would not play it: instrument 1 has 17 samples"},
      {"html fix.exe --page other.html", "other.html is not the page form.html"},
      {"html missing.exe --page web.html", "cannot read missing.exe"},
      {"html fix.exe --page missing.html", "cannot read missing.html"},
      {"html fix.exe -o fix.exe --page web.html", "fix.exe"},
  };
  // Taken after the setup and before the first case, so that a page or temporary file left by any
  // case shows as a difference.
  const std::vector<std::string> before = Files();
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.arguments), 1) << c.arguments;
    EXPECT_NE(err_.find(c.says), std::string::npos) << c.arguments << "\n" << err_;
    EXPECT_NE(err_.find("; nothing written"), std::string::npos) << c.arguments << "\n" << err_;
    EXPECT_EQ(Files(), before) << c.arguments;
  }
  // The list of names cannot show that fix.exe was overwritten by the case that gives it as its
  // own output; comparing the content does.
  EXPECT_EQ(Read("fix.exe"), program);
}

TEST_F(HtmlCommand, MakeWithHtmlWritesThePageBesideTheProgram) {
  Write("tune.xm", DemoTuneBytes());
  Write("info.txt", "My fix\n");
  // Music and text are renamed after the program: tune.xm and info.txt become dist/fix.xm and
  // dist/fix.txt, the names under which the second make below finds them again.
  ASSERT_EQ(Run("make --program form.exe --ips fix.ips --out dist/fix.exe --music tune.xm --text info.txt "
                "--html --page web.html"),
            0)
      << err_;
  EXPECT_NE(out_.find("dist/fix.html: the page that runs it in a browser\n"), std::string::npos) << out_;
  EXPECT_TRUE(Carries("dist/fix.html", "program"));
  EXPECT_TRUE(Carries("dist/fix.html", "text"));
  EXPECT_TRUE(Carries("dist/fix.html", "music"));

  // The page carries what the program will find: here the files left from
  // the run before.
  ASSERT_EQ(Run("make --program form.exe --ips fix.ips --out dist/fix.exe --html --page web.html"), 0) << err_;
  EXPECT_TRUE(Carries("dist/fix.html", "text"));
  EXPECT_TRUE(Carries("dist/fix.html", "music"));
}

// The page is judged before anything is put on disk, so even the folder dist is not made. A page
// that does not fit is refused input and exits with 1, while --page without --html is a usage
// mistake and exits with 2.
TEST_F(HtmlCommand, MakeWithHtmlRefusesAPageItCannotUseAndWritesNothing) {
  Write("other.html", "<html></html>");
  EXPECT_EQ(Run("make --program form.exe --ips fix.ips --out dist/fix.exe --html --page other.html"), 1);
  EXPECT_NE(err_.find("other.html is not the page form.html"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(folder_ / "dist"));
  // --page belongs to --html.
  EXPECT_EQ(Run("make --program form.exe --ips fix.ips --out fix.exe --page web.html"), 2);
  EXPECT_NE(err_.find("--page requires --html"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(folder_ / "fix.exe"));
}
