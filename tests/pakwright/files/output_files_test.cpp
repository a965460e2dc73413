// Files that belong together appear together or not at all, and the
// folders they need are made.

#include "files/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "refusal.h"
#include "tool_folder.h"

namespace fs = std::filesystem;

namespace {

using OutputFilesTest = ToolFolder;

const Bytes kSome = {'a', 'b'};

}  // namespace

TEST_F(OutputFilesTest, AllAppearOnCommitInFoldersMadeForThem) {
  {
    OutputFiles output;
    output.Stage(At("dist/sub/fix.xm"), kSome);
    output.Stage(At("dist/sub/fix.exe"), Bytes{'x'});
    EXPECT_EQ(Read("dist/sub/fix.exe"), "");  // not before the commit
    output.Commit();
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"dist", "dist/sub", "dist/sub/fix.exe", "dist/sub/fix.xm"}));
  EXPECT_EQ(Read("dist/sub/fix.xm"), "ab");
  EXPECT_EQ(Read("dist/sub/fix.exe"), "x");
}

TEST_F(OutputFilesTest, WithoutACommitNothingStaysNotEvenTheFolders) {
  std::ofstream(folder_ / "fix.exe") << "older";
  {
    OutputFiles output;
    output.Stage(At("fix.exe"), kSome);
    output.Stage(At("new/deeper/fix.xm"), kSome);
  }
  EXPECT_EQ(Files(), std::vector<std::string>{"fix.exe"});
  EXPECT_EQ(Read("fix.exe"), "older");
}

TEST_F(OutputFilesTest, AFileThatCannotBeWrittenIsRefusedAndTakesTheOthersWithIt) {
  std::ofstream(folder_ / "plain") << "a file, not a folder";
  try {
    OutputFiles output;
    output.Stage(At("made/fix.xm"), kSome);
    output.Stage(At("plain/fix.exe"), kSome);
    ADD_FAILURE() << "no refusal";
  } catch (const Refusal& refusal) {
    EXPECT_NE(std::string(refusal.what()).find("plain"), std::string::npos) << refusal.what();
  }
  EXPECT_EQ(Files(), std::vector<std::string>{"plain"});
}

TEST_F(OutputFilesTest, AnOutputThatIsAnInputIsRefused) {
  std::ofstream(folder_ / "form.exe") << "program";
  fs::create_hard_link(folder_ / "form.exe", folder_ / "other-name.exe");
  EXPECT_THROW(RefuseWritingOverInputs(At("form.exe"), {At("fix.ips"), At("form.exe")}, "the patch program"), Refusal);
  EXPECT_THROW(RefuseWritingOverInputs(At("other-name.exe"), {At("form.exe")}, "the patch program"), Refusal);
  EXPECT_NO_THROW(RefuseWritingOverInputs(At("fix.exe"), {At("form.exe"), ""}, "the patch program"));
  try {
    RefuseWritingOverInputs("a/../form.exe", {"form.exe"}, "the patch");
  } catch (const Refusal& refusal) {
    EXPECT_STREQ(refusal.what(), "a/../form.exe is form.exe itself: the patch would replace it");
  }
}

// The patch program may be started as it stands on a system that runs
// Windows programs; its music, its text and a patch are data and are
// never made executable.
TEST_F(OutputFilesTest, OnlyTheProgramGetsTheExecuteBits) {
  {
    OutputFiles output;
    output.Stage(At("fix.xm"), kSome);
    output.Stage(At("fix.exe"), kSome, OutputFiles::Kind::Program);
    output.Commit();
  }
  const auto executable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  EXPECT_EQ(fs::status(folder_ / "fix.xm").permissions() & executable, fs::perms::none);
  EXPECT_NE(fs::status(folder_ / "fix.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_NE(fs::status(folder_ / "fix.xm").permissions() & fs::perms::owner_read, fs::perms::none);
}
