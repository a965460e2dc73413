// The pakwright command as patch makers run it: exit codes, messages, and
// an output file that appears whole or not at all.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "demo_tune.h"
#include "ips_builder.h"
#include "pe_fixture.h"
#include "picture_fixture.h"
#include "small_disk.h"
#include "tool_folder.h"
#include "xm_fixtures.h"
#include "xm_writer.h"

namespace fs = std::filesystem;

namespace {

// The length is given because the patch holds zero bytes, at which a plain literal would end. It
// counts "PATCH" 5, a run of four FF at 0x10 (8 bytes), two data bytes at 0x10203 (7) and "EOF" 3,
// 23 in all. "EOF" is a literal of its own because E is a hex digit and would be read as part of
// the escape before it.
const std::string kIps("PATCH\x00\x00\x10\x00\x00\x00\x04\xFF\x01\x02\x03\x00\x02\xAA\xBB" "EOF", 23);

// Fixture for the tests that span several commands: a program without a payload, the patch kIps,
// and a picture of 318 by 224. Tests that compare Files() count on exactly these three names plus
// what they add themselves.
class PakwrightCommand : public ToolFolder {
 protected:
  void SetUp() override {
    ToolFolder::SetUp();
    Write("form.exe", MakePeFixture().bytes);
    Write("fix.ips", kIps);
    Write("art.bmp", MakeBmp(318, 224, 24));
  }
};

}  // namespace

TEST_F(PakwrightCommand, UsageMistakesExitWithTwoNamingTheOption) {
  // Files such as a.bin, b.bin and game.bin do not exist here, yet the exit code is 2 and not 1:
  // the command line is judged before a file is opened. In the date case the month lacks its
  // leading zero, while an hour of one digit is fine.
  const struct {
    const char* arguments;
    const char* says;
  } cases[] = {
      {"", "A subcommand is required"},
      {"frobnicate", "unknown command frobnicate"},
      {"make --program form.exe --ips fix.ips", "--out is required"},
      {"make --out x.exe --ips", "--ips: 1 required FILE missing"},
      {"make --program form.exe --out fix.exe", "--ips (or --original with --modified) is required"},
      {"make --program form.exe --out fix.exe --ips fix.ips --original a.bin --modified b.bin",
       "--ips excludes --original"},
      {"make --program form.exe --out fix.exe --original a.bin", "--original requires --modified"},
      {"make --program form.exe --out fix.exe --ips fix.ips --keep-tail", "--keep-tail requires --original"},
      {"make --program form.exe --out fix.exe --ips fix.ips --layout disjoint", "--layout requires --original"},
      {"diff a.bin b.bin -o fix.ips --layout stacked", "--layout: Check stacked value in {"},
      {"diff a.bin -o fix.ips", "MODIFIED is required"},
      {"make --program form.exe --ips fix.ips --out fix.exe --colour red", "--colour"},
      {"make --program a --program b --ips fix.ips --out fix.exe", "--program: At Most 1 required but received 2"},
      {"make --program form.exe --ips fix.ips --out fix.exe --picture-fit", "--picture-fit requires --picture"},
      {"make --program form.exe --ips fix.ips --out fix.exe --date '9/21/2016 6:16:11'",
       "--date: \"9/21/2016 6:16:11\" is not a date of the form \"MM/DD/YYYY H:MM:SS\""},
      {"apply --replace-backup fix.exe game.bin", "--replace-backup requires --backup"},
      {"inspect", "FILE is required"},
      {"inspect a.exe b.exe", "not expected: b.exe"},
      {"extract fix.exe", "--out is required"},
      {"apply fix.exe", "TARGET is required"},
      {"apply --bogus fix.exe game.bin", "not expected: --bogus"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.arguments), 2) << c.arguments;
    // A usage message has three parts, all checked: the tool's name in front, the option or
    // operand at fault, and the usage text after it.
    EXPECT_TRUE(err_.starts_with("pakwright: ")) << c.arguments << "\n" << err_;
    EXPECT_NE(err_.find(c.says), std::string::npos) << c.arguments << "\n" << err_;
    EXPECT_NE(err_.find("usage: pakwright"), std::string::npos) << c.arguments << "\n" << err_;
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"art.bmp", "fix.ips", "form.exe"}));
}

TEST_F(PakwrightCommand, HelpListsTheCommandsAndEachCommandsOptions) {
  for (const char* asked : {"--help", "-h", "help"}) {
    ASSERT_EQ(Run(asked), 0) << asked;
    for (const char* command : {"make", "diff", "inspect", "extract", "apply", "html"}) {
      // The line break and two spaces in front tie the match to an entry of the command list, so a
      // command's name in running text does not count.
      EXPECT_NE(out_.find(std::string("\n  ") + command + " "), std::string::npos) << command << " in\n" << out_;
    }
  }
  const struct {
    const char* command;
    const char* option;
  } commands[] = {{"make", "--music SONG.xm"}, {"inspect", "FILE"}, {"extract", "-o,--out PATCH.ips"},
                  {"apply", "--backup"}};
  for (const auto& c : commands) {
    ASSERT_EQ(Run(std::string(c.command) + " --help"), 0) << c.command;
    EXPECT_NE(out_.find(std::string("usage: pakwright ") + c.command), std::string::npos) << out_;
    EXPECT_NE(out_.find(c.option), std::string::npos) << out_;
    EXPECT_NE(out_.find("Exit codes: 0 done"), std::string::npos) << out_;
  }
}

TEST_F(PakwrightCommand, MakeWritesThePatchProgramAndInspectListsIt) {
  // The fixed date makes the output comparable word for word; without --date it would hold the
  // time of the run.
  ASSERT_EQ(Run("make --program form.exe --ips fix.ips --out fix.exe --date '09/21/2016 6:16:11' --picture art.bmp"), 0)
      << err_;
  EXPECT_EQ(out_, "fix.exe: 2 records, created 09/21/2016 6:16:11\n");
  const std::string made = Read("fix.exe");
  // The patch is the very end of the file, with four zero bytes right before it.
  EXPECT_TRUE(made.ends_with(std::string(4, '\0') + kIps));
  EXPECT_EQ(Files(), (std::vector<std::string>{"art.bmp", "fix.exe", "fix.ips", "form.exe"}));

  ASSERT_EQ(Run("inspect fix.exe"), 0) << err_;
  EXPECT_NE(out_.find("creation date: 09/21/2016 6:16:11\n"), std::string::npos) << out_;
  // Offsets are in hex and the second one is the last byte written, not the one after it: a run of
  // 4 at 0x10 ends at 0x13, and 2 bytes at 0x10203 end at 0x10204.
  EXPECT_NE(out_.find("     1      10          13      4  run of FF\n"
                      "     2   10203       10204      2  data\n"),
            std::string::npos)
      << out_;
}

TEST_F(PakwrightCommand, PictureCoversTheBackgroundOrWithPictureFitShowsWhole) {
  // Twice as wide as the background, white: covering fills it, fitting
  // leaves black bars above and below.
  const Bytes png = PngFile(Paint(636, 224, [](int, int) { return Rgba{255, 255, 255}; }));
  Write("wide.png", std::string(png.begin(), png.end()));
  // The pixels follow the 40 bytes of the bitmap header. The offset from the fixture also holds
  // for fix.exe, because the new picture takes the place of the old one.
  const std::size_t pixelsAt = MakePeFixture().pictureAt + 40;
  const auto bottomLeftAndMiddle = [&] {
    const std::string made = Read("fix.exe");
    // Rows are stored from the bottom up, so the first pixel is the bottom left one. A row of 318
    // pixels takes 954 bytes, padded to 956, and 112 rows further is the middle of the 224. One
    // byte a pixel is enough to tell white from black.
    return std::string{made.at(pixelsAt), made.at(pixelsAt + 956 * 112)};
  };
  ASSERT_EQ(Run("make --program form.exe --ips fix.ips --out fix.exe --picture wide.png"), 0) << err_;
  EXPECT_EQ(bottomLeftAndMiddle(), "\xFF\xFF");
  ASSERT_EQ(Run("make --program form.exe --ips fix.ips --out fix.exe --picture-fit --picture wide.png"), 0) << err_;
  // Fitted, 636 by 224 shrinks to 318 by 112, which leaves 56 black rows below and above: row 0 is
  // black and row 112 is white. The length is given because the expected text starts with a zero
  // byte.
  EXPECT_EQ(bottomLeftAndMiddle(), std::string("\0\xFF", 2));
}

TEST_F(PakwrightCommand, DateDefaultsToNow) {
  ASSERT_EQ(Run("make --program form.exe --ips fix.ips --out fix.exe"), 0) << err_;
  ASSERT_EQ(Run("inspect fix.exe"), 0);
  const std::size_t at = out_.find("creation date: ");
  ASSERT_NE(at, std::string::npos) << out_;
  // "creation date: " is 15 characters long; the date runs from there to the end of the line.
  const std::string date = out_.substr(at + 15, out_.find('\n', at) - at - 15);
  EXPECT_NE(date, "09/21/2016 6:16:11") << "the fixture's own date was replaced";
  // The present time cannot be compared exactly, so apart from differing from the fixture's date,
  // the slashes are what is checked: they stand at 2 and 5 when month and day have two digits.
  EXPECT_EQ(date[2], '/');
  EXPECT_EQ(date[5], '/');
}

TEST_F(PakwrightCommand, RefusalsExitWithOneAndWriteNothing) {
  // An output that already exists shows more than a missing one would: a refusal must neither
  // replace nor empty it.
  Write("fix.exe", "an older patch program");
  // The record announces 5 bytes at offset 1 but the file ends after "xy". It is the first record
  // and starts right after "PATCH", hence offset 5 in the message.
  Write("broken.ips", std::string("PATCH\x00\x00\x01\x00\x05xy", 12));
  Write("notes.txt", "not a picture");
  const struct {
    const char* arguments;
    const char* says;
  } cases[] = {
      {"make --program form.exe --ips broken.ips --out fix.exe", "broken.ips: record 1 at offset 5 (0x5) is cut short"},
      {"make --program form.exe --ips fix.ips --out fix.exe --picture notes.txt", "notes.txt is not a picture"},
      {"make --program form.exe --ips fix.ips --out fix.exe --picture missing.bmp", "cannot read missing.bmp"},
      {"make --program form.exe --ips . --out fix.exe", "cannot read .: Is a directory"},
      {"make --program fix.ips --ips fix.ips --out fix.exe", "not a Windows executable"},
      {"make --program form.exe --ips fix.ips --out fix.ips/sub/fix.exe",
       "cannot write fix.ips/sub/fix.exe: fix.ips is a file, not a folder"},
      {"make --program form.exe --ips fix.ips --out form.exe",
       "form.exe is form.exe itself: the patch program would replace it"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.arguments), 1) << c.arguments;
    EXPECT_NE(err_.find(c.says), std::string::npos) << err_;
    EXPECT_NE(err_.find("nothing written"), std::string::npos) << err_;
    EXPECT_EQ(Read("fix.exe"), "an older patch program") << c.arguments;
    EXPECT_EQ(Files(), (std::vector<std::string>{"art.bmp", "broken.ips", "fix.exe", "fix.ips", "form.exe", "notes.txt"}))
        << "no temporary file left: " << c.arguments;
  }
  // The bare form.exe serves as input for make but not for inspect, which needs a program that
  // already has a patch appended.
  EXPECT_EQ(Run("inspect form.exe"), 1);
  EXPECT_NE(err_.find("no payload signature"), std::string::npos) << err_;
}

// A refusal names the file it is about, and what is wrong with it.
TEST_F(PakwrightCommand, RefusalsNameTheFileTheyAreAbout) {
  Write("photo.jpg", "\xFF\xD8\xFF\xE0 not a program");
  Write("notes.xm", "a text, not a module");
  // Messages are compared whole here. The one from inspect has no "; nothing written", since
  // inspect writes no file, and it mentions IPS patches because it takes those too. For html,
  // form.exe is neither a patch program nor a page; the program's fault is the one told.
  const struct {
    const char* arguments;
    const char* says;
  } cases[] = {
      {"inspect form.exe",
       "pakwright: form.exe: no payload signature: this is not a patch program (nor an IPS patch)\n"},
      {"html form.exe --page form.exe",
       "pakwright: form.exe: no payload signature: this is not a patch program (make one with pakwright make); "
       "nothing written\n"},
      {"make --program photo.jpg --ips fix.ips --out fix.exe",
       "pakwright: photo.jpg: not a Windows executable (no \"MZ\" header); nothing written\n"},
      {"make --program form.exe --ips fix.ips --out fix.exe --music notes.xm",
       "pakwright: notes.xm is not an XM module: it does not begin with \"Extended Module: \" as XM modules do; "
       "nothing written\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.arguments), 1) << c.arguments;
    EXPECT_EQ(err_, c.says) << c.arguments;
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"art.bmp", "fix.ips", "form.exe", "notes.xm", "photo.jpg"}));
}

// A character the program's text cannot show is named as Unicode writes it.
TEST_F(PakwrightCommand, ACharacterTheTextCannotShowIsNamedAsUnicodeWritesIt) {
  // UTF-8 text with one character that fits the program's 8-bit text and one that does not: C3 A9
  // is é and F0 9F 98 80 is U+1F600.
  Write("info.txt", "Caf\xc3\xa9 \xf0\x9f\x98\x80\n");
  ASSERT_EQ(Run("make --program form.exe --ips fix.ips --out fix.exe --text info.txt"), 0) << err_;
  EXPECT_EQ(err_,
            "pakwright: warning: info.txt: line 1 holds U+1F600, which the program's 8-bit text cannot show; "
            "written as \"?\"\n");
  // é becomes the single byte E9, the other character "?", and the line end CR LF. The character
  // costs a warning, not the run: the exit code is 0 and the text is written.
  EXPECT_EQ(Read("fix.txt"), "Caf\xe9 ?\r\n");
}

// The help tells the exit codes as the README does.
TEST_F(PakwrightCommand, HelpTellsTheExitCodes) {
  ASSERT_EQ(Run("--help"), 0);
  EXPECT_NE(out_.find("Exit codes: 0 done, 1 input refused (nothing written) or a write that failed, 2 usage (the "
                      "message names the option), 3 internal error (nothing written)."),
            std::string::npos)
      << out_;
}

TEST_F(PakwrightCommand, BytesAfterEofAreDroppedWithAWarning) {
  // Three bytes follow the end marker, so the patch proper is the first 23 bytes and the rest
  // starts at offset 23 (0x17), as inspect's warning says.
  Write("sized.ips", kIps + std::string("\x00\x10\x00", 3));
  ASSERT_EQ(Run("make --program form.exe --ips sized.ips --out fix.exe"), 0) << err_;
  EXPECT_NE(err_.find("warning: sized.ips: 3 bytes after the \"EOF\" marker"), std::string::npos) << err_;
  // The program ends with the patch as it was before the three bytes were added, so they were
  // dropped and not carried along.
  EXPECT_TRUE(Read("fix.exe").ends_with(kIps));

  // inspect lists the patch and warns of them the same way.
  ASSERT_EQ(Run("inspect sized.ips"), 0) << err_;
  EXPECT_EQ(err_,
            "pakwright: warning: sized.ips: 3 bytes after the \"EOF\" marker at offset 23 (0x17) are not part of the "
            "patch (the program never reads them)\n");
}

TEST_F(PakwrightCommand, MakeWritesAFolderReadyToShip) {
  // Kept in a variable because the copy in dist is compared with it byte for byte further down.
  const std::vector<std::uint8_t> tune = DemoTuneBytes();
  Write("tune.xm", tune);
  Write("info.txt", "My fix\nfor my game\n");
  ASSERT_EQ(Run("make --program form.exe --ips fix.ips --out dist/fix.exe --date '09/21/2016 6:16:11' "
                "--music tune.xm --text info.txt"),
            0)
      << err_;
  EXPECT_EQ(err_, "");
  EXPECT_EQ(out_,
            "dist/fix.exe: 2 records, created 09/21/2016 6:16:11\n"
            "dist/fix.xm: the music, \"form demo tune\", 6 channels\n"
            "dist/fix.txt: the information text (line ends made CR LF)\n");
  // The side files take the program's name, while tune.xm and info.txt stay where they were: make
  // copies its inputs and does not move them.
  EXPECT_EQ(Files(), (std::vector<std::string>{"art.bmp", "dist", "dist/fix.exe", "dist/fix.txt", "dist/fix.xm",
                                               "fix.ips", "form.exe", "info.txt", "tune.xm"}));
  EXPECT_TRUE(Read("dist/fix.exe").ends_with(kIps));
  EXPECT_EQ(Read("dist/fix.xm"), std::string(tune.begin(), tune.end()));
  // The text is the one input that is changed on the way: both of its LF line ends become CR LF.
  EXPECT_EQ(Read("dist/fix.txt"), "My fix\r\nfor my game\r\n");
}

TEST_F(PakwrightCommand, MusicTheProgramWouldNotPlayIsRefusedAndNothingWritten) {
  xmwriter::Module module = BasicModule();
  // 17 samples against the 16 the player takes, so the module is one past the limit.
  module.Instruments[0].Samples.assign(17, xmwriter::Sample::Pcm8({1, 2}));
  Write("many.xm", xmwriter::WriteXm(module));
  Write("info.txt", "text");
  std::vector<std::pair<std::string, std::string>> songs = {
      {"many.xm", "many.xm: the program would not play it: instrument 1 has 17 samples; the player takes at most 16"}};
  // A real song joins the list when FORM_SHARED_DIR is set and holds it; otherwise the module
  // built above is the one case. Its path depends on the machine, so the expected text leaves the
  // name out.
  if (const char* shared = std::getenv("FORM_SHARED_DIR")) {
    const fs::path grass = fs::path(shared) / "xm/songs/grass_near_the_house.xm";
    if (fs::exists(grass)) songs.push_back({grass.string(), "has 23 samples; the player takes at most 16"});
  }
  for (const auto& [song, says] : songs) {
    const std::string arguments = "make --program form.exe --ips fix.ips --out dist/fix.exe --text info.txt";
    // Quoted, since the path of the shared song may contain spaces.
    EXPECT_EQ(Run(arguments + " --music '" + song + "'"), 1);
    EXPECT_NE(err_.find(says + "; nothing written"), std::string::npos) << err_;
    // The text given along with the music is fine, but the music is judged before anything is
    // written, so neither the text nor the folder for it appears.
    EXPECT_FALSE(fs::exists(folder_ / "dist")) << "not even the folder";
  }
}

// The program picks up files beside it by name, so an older fix.xm or fix.txt would come with a
// patch it was not meant for. Without --music and --text, make warns of them and leaves them in
// place instead of deleting them.
TEST_F(PakwrightCommand, SideFilesLeftFromBeforeAreWarnedOf) {
  Write("fix.xm", "an older tune");
  Write("fix.txt", "an older text");
  ASSERT_EQ(Run("make --program form.exe --ips fix.ips --out fix.exe"), 0) << err_;
  EXPECT_NE(err_.find("warning: fix.xm is left from before: the program will play it"), std::string::npos) << err_;
  EXPECT_NE(err_.find("warning: fix.txt is left from before: the program will show it"), std::string::npos) << err_;
  EXPECT_EQ(Read("fix.xm"), "an older tune");
}

TEST_F(PakwrightCommand, ApplyPatchesTheTargetAsThePatchProgramWould) {
  ASSERT_EQ(Run("make --program form.exe --ips fix.ips --out fix.exe"), 0) << err_;
  // 20 bytes long, so the run at 0x10 covers exactly the last four, and the second record lies far
  // past the end.
  const std::string original = "0123456789ABCDEF0123";
  Write("game.bin", original);
  ASSERT_EQ(Run("apply fix.exe game.bin --backup"), 0) << err_;
  EXPECT_EQ(out_, "game.bin_backup: the backup copy of game.bin\ngame.bin: 2 records applied\n");
  EXPECT_EQ(Read("game.bin_backup"), original);
  std::string patched = original;
  patched.replace(0x10, 4, "\xFF\xFF\xFF\xFF");
  // The file grows to 0x10203 + 2 = 0x10205 bytes. What lies between the old end at 20 and the
  // second record is filled with zeros. The size has to be set first, since replace needs its
  // position to be inside the string.
  patched.resize(0x10205, '\0');
  patched.replace(0x10203, 2, "\xAA\xBB");
  EXPECT_EQ(Read("game.bin"), patched);

  // The plain patch does the same; without --backup no copy is made.
  Write("game.bin", original);
  // The backup from the first run has to go, or the check below that no copy is made would find
  // it.
  fs::remove(folder_ / "game.bin_backup");
  ASSERT_EQ(Run("apply fix.ips game.bin"), 0) << err_;
  EXPECT_EQ(out_, "game.bin: 2 records applied\n");
  EXPECT_EQ(Read("game.bin"), patched);
  EXPECT_FALSE(fs::exists(folder_ / "game.bin_backup"));
}

TEST_F(PakwrightCommand, ApplyRefusalsLeaveTheTargetAsItWas) {
  Write("game.bin", "0123456789");
  Write("broken.ips", std::string("PATCH\x00\x00\x01\x00\x05xy", 12));
  fs::create_directory(folder_ / "folder");
  // Two of the cases ask for a backup: the copy must not be made before the patch and the target
  // have been accepted. In another the patch is its own target, which is why fix.ips is compared
  // after every case as well.
  const struct {
    const char* arguments;
    const char* says;
  } cases[] = {
      {"apply broken.ips game.bin --backup", "broken.ips: record 1 at offset 5 (0x5) is cut short"},
      {"apply form.exe game.bin", "form.exe: no payload signature"},
      {"apply fix.ips missing.bin", "cannot open missing.bin: it is not an existing file"},
      {"apply fix.ips folder --backup", "cannot patch folder: it is a folder"},
      {"apply fix.ips fix.ips", "fix.ips is fix.ips itself"},
      {"apply missing.ips game.bin", "cannot read missing.ips"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.arguments), 1) << c.arguments;
    EXPECT_NE(err_.find(std::string(c.says)), std::string::npos) << c.arguments << "\n" << err_;
    EXPECT_NE(err_.find("; nothing written"), std::string::npos) << err_;
    EXPECT_EQ(Read("game.bin"), "0123456789") << c.arguments;
    EXPECT_EQ(Read("fix.ips"), kIps) << c.arguments;
    EXPECT_FALSE(fs::exists(folder_ / "game.bin_backup")) << c.arguments;
  }
}

// Without room for the patched copy beside it, apply says so and writes
// nothing; --in-place then writes into the target itself, which the engine
// grows before it changes a byte, so a disk too full for the growth leaves
// the target as it was there too.
TEST_F(PakwrightCommand, ApplyOnADiskTooFullForTheGrowthLeavesTheTargetAsItWas) {
  // The target takes 64 KiB of the 256 KiB, and the patched file would need more than a megabyte,
  // so neither a copy beside it nor growth in place can succeed. Where such a disk cannot be
  // mounted, the test is skipped and gives the reason.
  SmallDisk disk(256 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Refusal();
  const std::string target = disk.Path("game.bin");
  const std::string original(64 * 1024, 'x');
  // The stream is a temporary, closed at the end of this statement, so the file is complete on the
  // disk before apply runs.
  std::ofstream(target, std::ios::binary) << original;
  // A byte changed at the start, then a megabyte past the end.
  IpsBuilder ips;
  // This byte is the witness: if the engine changed data before it had the room to grow, the
  // target would start with 'y' after the failure.
  ips.Plain(0, "y");
  // 0xFFFF is the longest run the 16-bit count can hold, so the growth is made of several runs
  // laid end to end.
  for (std::uint32_t at = 64 * 1024; at < 1088 * 1024; at += 0xFFFF) ips.Run(at, 0xFFFF, 'z');
  Write("grow.ips", ips.End());
  EXPECT_EQ(Run("apply grow.ips '" + target + "'"), 1);
  EXPECT_EQ(err_, "pakwright: there is no room beside " + target +
                      " for its patched copy (Disk full); --in-place patches it where it stands; nothing written\n");
  EXPECT_EQ(Run("apply --in-place grow.ips '" + target + "'"), 1);
  // A failed write in place exits with 1 like the refusal above, but this message does not claim
  // that nothing was written.
  EXPECT_EQ(err_, "pakwright: cannot write " + target + ": Disk full\n");
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), original);
  // No temporary copy left on the disk.
  const auto onDisk = std::filesystem::directory_iterator(disk.Path(""));
  // One entry is the target itself; a second would be a copy left behind.
  EXPECT_EQ(std::distance(begin(onDisk), end(onDisk)), 1);
}

// The eight bytes of "trailing" are dropped when the program is made, so extract gives back the 23
// bytes of kIps and not the whole of sized.ips.
TEST_F(PakwrightCommand, ExtractGivesBackThePatchMakeAppended) {
  Write("sized.ips", kIps + "trailing");
  ASSERT_EQ(Run("make --program form.exe --ips sized.ips --out fix.exe"), 0) << err_;
  ASSERT_EQ(Run("extract fix.exe -o back.ips"), 0) << err_;
  EXPECT_EQ(out_, "back.ips: 2 records, 23 bytes\n");
  EXPECT_EQ(Read("back.ips"), kIps);

  // The output is also the input here. Writing the patch would destroy the program it came from,
  // so this is refused even though the program itself is fine.
  EXPECT_EQ(Run("extract fix.exe -o fix.exe"), 1);
  EXPECT_NE(err_.find("fix.exe is fix.exe itself: the patch would replace it; nothing written"), std::string::npos)
      << err_;
  EXPECT_EQ(Run("extract form.exe --out plain.ips"), 1);
  EXPECT_NE(err_.find("form.exe: no payload signature"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(folder_ / "plain.ips"));
}

TEST_F(PakwrightCommand, MakeFromTheOriginalAndTheModifiedFileCarriesTheDiff) {
  Write("game.bin", "The quick brown fox jumps over the lazy dog.");
  Write("fixed.bin", "The quick brown cat jumps over the lazy dog!!");
  ASSERT_EQ(Run("diff game.bin fixed.bin -o diff.ips"), 0) << err_;
  ASSERT_EQ(Run("make --program form.exe --original game.bin --modified fixed.bin --out fix.exe"), 0) << err_;
  EXPECT_NE(out_.find("fix.exe: 2 records, created "), std::string::npos) << out_;
  // make given two files has to carry the same patch that diff writes for them, byte for byte,
  // behind the four zero bytes.
  EXPECT_TRUE(Read("fix.exe").ends_with(std::string(4, '\0') + Read("diff.ips")));

  // The program made so patches the original into the modified file.
  ASSERT_EQ(Run("apply fix.exe game.bin"), 0) << err_;
  EXPECT_EQ(Read("game.bin"), Read("fixed.bin"));
}

TEST_F(PakwrightCommand, MakeTakesTheLayoutOfItsDiff) {
  std::string game(2000, 'x'), cleared = game;
  std::fill(cleared.begin() + 500, cleared.begin() + 1500, '\0');
  // Nine bytes, at 600, 700 and so on to 1400, keep their 'x' within the cleared 500 to 1499. They
  // are what makes the two layouts differ.
  for (std::size_t at = 600; at < 1500; at += 100) cleared[at] = 'x';
  Write("game.bin", game);
  Write("fixed.bin", cleared);
  for (const char* layout : {"layered", "disjoint"}) {
    ASSERT_EQ(Run(std::string("diff game.bin fixed.bin -o diff.ips --layout ") + layout), 0) << err_;
    ASSERT_EQ(Run(std::string("make --program form.exe --original game.bin --modified fixed.bin --out fix.exe "
                              "--layout ") + layout),
              0)
        << err_;
    // diff and make are given the same layout, so a make that ignored --layout would differ from
    // diff.ips in at least one of the two rounds.
    EXPECT_TRUE(Read("fix.exe").ends_with(std::string(4, '\0') + Read("diff.ips"))) << layout;
    ASSERT_EQ(Run("apply fix.exe game.bin"), 0) << err_;
    EXPECT_EQ(Read("game.bin"), cleared) << layout;
    // apply has just turned game.bin into the cleared file; the next round needs the original
    // again, or its diff would be empty.
    Write("game.bin", game);
  }
}

TEST_F(PakwrightCommand, MakeFromTwoFilesRefusesWhatDiffRefuses) {
  Write("game.bin", "The quick brown fox jumps over the lazy dog.");
  Write("short.bin", "The quick red");
  // The same refusal as diff gives, with both sizes, and made before the output folder is created:
  // dist must not exist afterwards.
  EXPECT_EQ(Run("make --program form.exe --original game.bin --modified short.bin --out dist/fix.exe"), 1);
  EXPECT_NE(err_.find("short.bin (13 bytes) is shorter than game.bin (44 bytes)"), std::string::npos) << err_;
  EXPECT_NE(err_.find("; nothing written"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(folder_ / "dist"));
  EXPECT_EQ(Run("make --program form.exe --original game.bin --modified missing.bin --out fix.exe"), 1);
  EXPECT_NE(err_.find("cannot read missing.bin"), std::string::npos) << err_;

  // --keep-tail makes it anyway, with diff's warning.
  ASSERT_EQ(Run("make --program form.exe --original game.bin --modified short.bin --keep-tail --out fix.exe"), 0)
      << err_;
  // short.bin has 13 of the 44 bytes, so 31 stay. The warning does not stop make, which exits with
  // 0.
  EXPECT_NE(err_.find("warning: the patched file keeps the last 31 bytes of game.bin"), std::string::npos) << err_;
}

// Every input is read before any of the work: a file that cannot be read is
// named before the diff runs or the picture is looked at.
TEST_F(PakwrightCommand, MakeReadsEveryInputBeforeItWorksOnAny) {
  Write("game.bin", "The quick brown fox jumps over the lazy dog.");
  Write("short.bin", "The quick red");
  Write("notes.txt", "not a picture");
  // Three things are wrong at once: short.bin is shorter than game.bin, notes.txt is not a picture
  // and missing.xm does not exist. The missing file must be the one named, although it comes last
  // of the three on the command line.
  EXPECT_EQ(Run("make --program form.exe --original game.bin --modified short.bin --picture notes.txt "
                "--music missing.xm --out fix.exe"),
            1);
  EXPECT_NE(err_.find("pakwright: cannot read missing.xm: No such file or directory; nothing written"),
            std::string::npos)
      << err_;
  EXPECT_FALSE(fs::exists(folder_ / "fix.exe"));
}
