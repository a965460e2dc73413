// Files that belong together appear together or not at all, and the
// folders they need are made.

#include "output_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "refusal.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a folder of its own, named after the process id and the test, so that test
// processes running side by side do not delete each other's files. SetUp clears it first because a
// run that died before TearDown may have left files under the same name.
class OutputFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("pakwright-output-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string At(const std::string& name) const { return (folder_ / name).string(); }
  // A missing file reads as an empty string, the same as a file with no bytes.
  std::string Read(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Lists folders as well as files, so a folder left behind fails a comparison too. Sorted because
  // directory iteration has no fixed order.
  std::vector<std::string> Everything() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
      names.push_back(fs::relative(entry.path(), folder_).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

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
  EXPECT_EQ(Everything(), (std::vector<std::string>{"dist", "dist/sub", "dist/sub/fix.exe", "dist/sub/fix.xm"}));
  EXPECT_EQ(Read("dist/sub/fix.xm"), "ab");
  EXPECT_EQ(Read("dist/sub/fix.exe"), "x");
}

TEST_F(OutputFilesTest, WithoutACommitNothingStaysNotEvenTheFolders) {
  std::ofstream(folder_ / "fix.exe") << "older";
  {
    // Leaving this block without Commit destroys output, and that alone must undo both Stage
    // calls, so the checks stand after the block.
    OutputFiles output;
    output.Stage(At("fix.exe"), kSome);
    output.Stage(At("new/deeper/fix.xm"), kSome);
  }
  EXPECT_EQ(Everything(), std::vector<std::string>{"fix.exe"});
  EXPECT_EQ(Read("fix.exe"), "older");
}

TEST_F(OutputFilesTest, AFileThatCannotBeWrittenIsRefusedAndTakesTheOthersWithIt) {
  // The name plain is taken by a file, so no folder can be made there for plain/fix.exe.
  // made/fix.xm is staged first so that unwinding has a file and a new folder to remove.
  std::ofstream(folder_ / "plain") << "a file, not a folder";
  try {
    OutputFiles output;
    output.Stage(At("made/fix.xm"), kSome);
    output.Stage(At("plain/fix.exe"), kSome);
    ADD_FAILURE() << "no refusal";
  } catch (const Refusal& refusal) {
    EXPECT_NE(std::string(refusal.what()).find("plain"), std::string::npos) << refusal.what();
  }
  EXPECT_EQ(Everything(), std::vector<std::string>{"plain"});
}

TEST_F(OutputFilesTest, AnOutputThatIsAnInputIsRefused) {
  std::ofstream(folder_ / "form.exe") << "program";
  // A hard link gives one file two unrelated names, so comparing path text could not find the
  // match.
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
