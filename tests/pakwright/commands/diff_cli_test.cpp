// pakwright diff as patch makers run it: exit codes, messages, and a patch
// that appears whole or not at all.

#include <gtest/gtest.h>

#include <filesystem>

#include "diff/patch_check.h"
#include "patch/byte_view.h"
#include "tool_folder.h"

namespace fs = std::filesystem;

namespace {

// Fixture for the diff tests. Both files are written afresh for each test, so a test may overwrite
// game.bin without touching the next one. The pair differs in two places: "fox" against "cat" at
// offset 16, and "." against "!!" at offset 43, which also makes fixed.bin one byte longer (45
// against 44).
class DiffCommand : public ToolFolder {
 protected:
  void SetUp() override {
    ToolFolder::SetUp();
    Write("game.bin", "The quick brown fox jumps over the lazy dog.");
    Write("fixed.bin", "The quick brown cat jumps over the lazy dog!!");
  }
  // CheckPatch takes Bytes while Read gives a string, so the text is copied byte by byte, zero
  // bytes included.
  Bytes ReadBytes(const std::string& name) const {
    const std::string text = Read(name);
    return Bytes(text.begin(), text.end());
  }
};

}  // namespace

// The 23 bytes add up as "PATCH" 5, a record of 3 offset, 2 size and 3 data bytes (8), another
// with 2 data bytes (7), and "EOF" 3. The second record starts at offset 43, on the final ".", and
// reaches one byte past the old end.
TEST_F(DiffCommand, WritesTheSmallestPatchAndSaysWhatItHolds) {
  ASSERT_EQ(Run("diff game.bin fixed.bin -o fix.ips"), 0) << err_;
  EXPECT_EQ(err_, "");
  // "cat" in one record, "!!" past the old end in another.
  EXPECT_EQ(out_, "fix.ips: 2 records (0 runs), 23 bytes\n");
  // What CheckPatch returns counts as false when the patch is right, so EXPECT_FALSE is the
  // passing case. Its arguments go original, modified, patch.
  EXPECT_FALSE(CheckPatch(ReadBytes("game.bin"), ReadBytes("fixed.bin"), ReadBytes("fix.ips")));
  EXPECT_EQ(Files(), (std::vector<std::string>{"fix.ips", "fixed.bin", "game.bin"}));
  // -o may come anywhere, and an older patch is replaced.
  ASSERT_EQ(Run("diff -o fix.ips game.bin fixed.bin"), 0) << err_;
  EXPECT_FALSE(CheckPatch(ReadBytes("game.bin"), ReadBytes("fixed.bin"), ReadBytes("fix.ips")));
}

// Exit code 2 is kept apart from the 1 of refused input: here the command line itself is at fault.
// The cases cover missing operands, no -o, -o without a value, an operand too many, -o given twice
// and an unknown option. The file list shows that neither fix.ips nor a or b was made.
TEST_F(DiffCommand, UsageMistakesExitWithTwo) {
  for (const char* arguments : {"diff", "diff game.bin", "diff game.bin fixed.bin", "diff game.bin fixed.bin -o",
                                "diff game.bin fixed.bin other.bin -o fix.ips", "diff game.bin fixed.bin -o a -o b",
                                "diff game.bin fixed.bin -o fix.ips --shorten"}) {
    EXPECT_EQ(Run(arguments), 2) << arguments;
    EXPECT_NE(err_.find("usage: pakwright diff [OPTIONS] ORIGINAL MODIFIED"), std::string::npos) << arguments;
    EXPECT_EQ(Files(), (std::vector<std::string>{"fixed.bin", "game.bin"})) << arguments;
  }
  EXPECT_EQ(Run("diff --help"), 0);
  EXPECT_NE(out_.find("usage: pakwright diff [OPTIONS] ORIGINAL MODIFIED"), std::string::npos) << out_;
  EXPECT_NE(out_.find("--keep-tail"), std::string::npos) << out_;
}

// The older patch is there so that a refusal which had already emptied or replaced the output
// would show. The last case spells the output "./game.bin" and the input "game.bin": the two must
// be recognised as one file although the names differ as text.
TEST_F(DiffCommand, RefusalsExitWithOneAndWriteNothing) {
  Write("fix.ips", "an older patch");
  Write("short.bin", "The quick");
  const struct {
    const char* arguments;
    const char* says;
  } cases[] = {
      {"diff game.bin short.bin -o fix.ips",
       "short.bin (9 bytes) is shorter than game.bin (44 bytes): an IPS patch cannot shorten a file"},
      {"diff missing.bin fixed.bin -o fix.ips", "cannot read missing.bin"},
      {"diff game.bin . -o fix.ips", "cannot read .: Is a directory"},
      {"diff game.bin fixed.bin -o fixed.bin/sub/fix.ips",
       "cannot write fixed.bin/sub/fix.ips: fixed.bin is a file, not a folder"},
      {"diff game.bin fixed.bin -o ./game.bin", "./game.bin is game.bin itself: the patch would replace it"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.arguments), 1) << c.arguments;
    EXPECT_NE(err_.find(c.says), std::string::npos) << err_;
    EXPECT_NE(err_.find("; nothing written\n"), std::string::npos) << err_;
    EXPECT_EQ(Read("fix.ips"), "an older patch") << c.arguments;
    EXPECT_EQ(Read("game.bin"), "The quick brown fox jumps over the lazy dog.") << c.arguments;
    // Files() also lists names inside subfolders, in sorted order, so a leftover temporary file or
    // a new folder would break the comparison.
    EXPECT_EQ(Files(), (std::vector<std::string>{"fix.ips", "fixed.bin", "game.bin", "short.bin"}))
        << "no temporary file left: " << c.arguments;
  }
}

// The files share "The quick " (10 bytes), then "red" stands where "bro" was: one record of 3
// bytes, 5 + 8 + 3 = 16 in all. The patch cannot cut the file, so 44 - 13 = 31 bytes stay at its
// end.
TEST_F(DiffCommand, KeepTailWritesThePatchAndWarnsOfTheBytesThatStay) {
  Write("short.bin", "The quick red");
  ASSERT_EQ(Run("diff game.bin short.bin --keep-tail -o fix.ips"), 0) << err_;
  EXPECT_EQ(err_,
            "pakwright: warning: the patched file keeps the last 31 bytes of game.bin: it stays 44 bytes long, where "
            "short.bin has 13 bytes\n");
  EXPECT_EQ(out_, "fix.ips: 1 record (0 runs), 16 bytes\n");
  // The kept tail does not count as an error here: the patched file has 44 bytes, and it is still
  // checked against the 13 of short.bin.
  EXPECT_FALSE(CheckPatch(ReadBytes("game.bin"), ReadBytes("short.bin"), ReadBytes("fix.ips")));
}

// Naming one file as both inputs is allowed, unlike naming an input as the output. The result is a
// valid patch of 8 bytes, header and end marker with no record between, and two files of no bytes
// at all give the same.
TEST_F(DiffCommand, IdenticalFilesGiveTheEmptyPatchWithAWarning) {
  ASSERT_EQ(Run("diff game.bin game.bin -o fix.ips"), 0) << err_;
  EXPECT_EQ(err_, "pakwright: warning: game.bin and game.bin are identical: the patch is empty\n");
  EXPECT_EQ(Read("fix.ips"), "PATCHEOF");
  Write("empty.bin", "");
  ASSERT_EQ(Run("diff empty.bin empty.bin -o empty.ips"), 0) << err_;
  EXPECT_EQ(Read("empty.ips"), "PATCHEOF");
}

TEST_F(DiffCommand, ReadsFromAPipe) {
  if (WindowsToolUnderTest(kPakwrightUnderTest)) GTEST_SKIP() << "Windows has no name for standard input";
  // /dev/stdin is an ordinary path to diff; the redirection puts fixed.bin behind it, so the patch
  // is checked against fixed.bin.
  ASSERT_EQ(Run("diff game.bin /dev/stdin -o fix.ips <fixed.bin"), 0) << err_;
  EXPECT_FALSE(CheckPatch(ReadBytes("game.bin"), ReadBytes("fixed.bin"), ReadBytes("fix.ips")));
}

// Base runs under the records that differ, by default; --layout disjoint
// for appliers that cannot take records over one another.
TEST_F(DiffCommand, LaysRunsUnderOtherRecordsUnlessTheLayoutIsDisjoint) {
  // 1,000 bytes cleared, but for ten that stay.
  const std::string game(3000, 'x');
  std::string cleared = game;
  std::fill(cleared.begin() + 1000, cleared.begin() + 2000, '\0');
  // The bytes at 1050, 1150 and so on to 1950 keep their 'x': ten single bytes inside the 1,000
  // from 1000 to 1999.
  for (std::size_t at = 1050; at < 2000; at += 100) cleared[at] = 'x';
  Write("game.bin", game);
  Write("cleared.bin", cleared);
  // The first command leaves the layout out and the second names layered. Both must give the same
  // figures, which pins layered as the default.
  for (const char* arguments : {"diff game.bin cleared.bin -o fix.ips", "diff game.bin cleared.bin -o fix.ips --layout layered"}) {
    ASSERT_EQ(Run(arguments), 0) << err_;
    // One run of zeros over all 1,000 bytes takes 8 bytes (offset 3, size 2, count 2, value 1).
    // Ten records of one byte, 6 bytes each, then put the 'x' back: 5 + 8 + 60 + 3 = 76. Those ten
    // bytes are written twice, hence the second line. The records depend on their order, the run
    // first.
    EXPECT_EQ(out_, "fix.ips: 11 records (1 run), 76 bytes\n10 bytes of its records are written over by later records\n");
    EXPECT_FALSE(CheckPatch(ReadBytes("game.bin"), ReadBytes("cleared.bin"), ReadBytes("fix.ips")));
  }
  ASSERT_EQ(Run("inspect fix.ips"), 0) << err_;
  EXPECT_TRUE(out_.ends_with("10 bytes of these records are written over by later records\n")) << out_;
  // Apart: a run between each two bytes that stay.
  ASSERT_EQ(Run("diff game.bin cleared.bin -o fix.ips --layout disjoint"), 0) << err_;
  // The ten kept bytes split the zeros into eleven runs: 50 bytes, nine times 99, then 49. At 8
  // bytes a run that makes 5 + 88 + 3 = 96, which is 20 more than the layered patch, but no byte
  // is written twice.
  EXPECT_EQ(out_, "fix.ips: 11 records (11 runs), 96 bytes\n");
  EXPECT_FALSE(CheckPatch(ReadBytes("game.bin"), ReadBytes("cleared.bin"), ReadBytes("fix.ips")));
  ASSERT_EQ(Run("inspect fix.ips"), 0) << err_;
  EXPECT_EQ(out_.find("written over"), std::string::npos) << out_;
}
