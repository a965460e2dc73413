// Form1Start fills in the information text, the status and the caption,
// and leaves the window transparent with only the fade-in running.
#include <gtest/gtest.h>

#include "fake_form1.h"

namespace {

const char* const kGeneratedFix =
    " The following executable patch was created by\r\n"
    " Marrowind's Pakwright program!\r\n"
    " Parameters:\r\n"
    " Date of creation: 09/21/2016 6:16:11   \r\n"
    " The size of the patch: 318464 bites\r\n"
    " Name of patch: fix.exe";

}  // namespace

TEST(Form1Start, SetsStatusCaptionAndStartsTheFadeIn) {
  Form1Fixture f;
  f.patch.FileSelected = 1;
  f.window.fadeOutRunning = true;  // both timers run when the window is built
  f.window.fadeInRunning = true;
  f.form1.Form1Start();

  EXPECT_EQ(f.window.label1, "     Status: waiting...");
  EXPECT_EQ(f.window.caption, "fix");
  EXPECT_EQ(f.form1.State().PatchName, "fix");
  EXPECT_EQ(f.patch.FileSelected, 0);
  EXPECT_EQ(f.window.opacity, 0);
  EXPECT_TRUE(f.window.fadeInRunning);
  EXPECT_FALSE(f.window.fadeOutRunning);
}

TEST(Form1Start, WithoutInfoFileShowsTheGeneratedText) {
  Form1Fixture f;
  f.form1.Form1Start();
  EXPECT_EQ(f.form1.State().InfoFileFound, 0);
  EXPECT_EQ(f.window.memo1, kGeneratedFix);
}

TEST(Form1Start, GeneratedTextNamesThePatchExeWhateverTheExtension) {
  Form1Fixture f;
  f.files.programPath = "D:\\Patches\\Game Fix.bin";
  f.files.files = {{f.files.programPath, Bytes(7)}};
  f.system.dateText = "12/31/2016 23:59:59   ";
  f.form1.Form1Start();
  EXPECT_EQ(f.window.caption, "Game Fix");
  EXPECT_NE(f.window.memo1.find(" Date of creation: 12/31/2016 23:59:59   \r\n"), std::string::npos);
  EXPECT_NE(f.window.memo1.find(" The size of the patch: 7 bites\r\n"), std::string::npos);
  EXPECT_TRUE(f.window.memo1.ends_with(" Name of patch: Game Fix.exe"));
}

TEST(Form1Start, InfoFileInTheWorkingDirectoryReplacesTheGeneratedText) {
  const struct {
    const char* name;
    std::string content;
    std::string shown;
  } cases[] = {
      {"plain", "Read me first.\r\nThen patch.", "Read me first.\r\nThen patch."},
      {"zero byte ends the text", std::string("before\0after", 12), "before"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    Form1Fixture f;
    f.files.files["fix.txt"] = Bytes(c.content.begin(), c.content.end());  // relative: the working directory
    f.system.readable["fix.txt"] = c.content;
    f.form1.Form1Start();
    EXPECT_EQ(f.form1.State().InfoFileFound, 1) << c.name;
    EXPECT_EQ(f.window.memo1, c.shown) << c.name;
    // The whole content is kept, also behind a zero byte.
    EXPECT_EQ(f.form1.State().InfoText, c.content) << c.name;
  }
}

TEST(Form1Start, UnreadableInfoFileLeavesMemo1Empty) {
  Form1Fixture f;
  f.files.files["fix.txt"] = Bytes(10);  // exists, but ReadWholeFile fails
  f.form1.Form1Start();
  EXPECT_EQ(f.form1.State().InfoFileFound, 1);
  EXPECT_EQ(f.form1.State().InfoText, "");
  EXPECT_EQ(f.window.memo1, "");
}

// The music start is Form1Start's last step, with the player entry the
// window was given: fix.xm in the working directory plays from memory.
TEST(Form1Start, EndsByPlayingTheModuleBesideIt) {
  Form1Fixture f;
  f.files.files["fix.xm"] = {'E', 'x', 't'};
  f.form1.Form1Start();
  EXPECT_EQ(playedModules, std::vector<Bytes>{Bytes({'E', 'x', 't'})});
  EXPECT_EQ(f.files.Trace().back(), "close fix.xm") << "the module is the last file it touches";

  Form1Fixture silent;
  silent.form1.Form1Start();
  EXPECT_TRUE(playedModules.empty());
}
