// Files that belong together appear together or not at all: every
// destination is checked before anything is written, only regular files
// are replaced (a link is followed to the file it names), and a rename that
// fails takes back the renames before it.

#include "files/output_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "refusal.h"
#include "refusal_of.h"
#include "tool_folder.h"

namespace fs = std::filesystem;

namespace {

const Bytes kSome = {'a', 'b'};

class OutputFilesTest : public ToolFolder {
 protected:
  // Marks a file immutable, as chattr +i does; false where the file system
  // or the user cannot.
  bool MakeImmutable(const std::string& name) {
    immutable_.push_back(At(name));
    return std::system(("chattr +i '" + At(name) + "' 2>/dev/null").c_str()) == 0;
  }
  void TearDown() override {
    for (const std::string& path : immutable_) std::system(("chattr -i '" + path + "' 2>/dev/null").c_str());
    ToolFolder::TearDown();
  }

 private:
  std::vector<std::string> immutable_;
};

}  // namespace

TEST_F(OutputFilesTest, AllAppearOnCommitInFoldersMadeForThem) {
  {
    OutputFiles output;
    output.Plan(At("dist/sub/fix.xm"), "the music", {});
    output.Plan(At("dist/sub/fix.exe"), "the patch program", {});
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
  Write("fix.exe", "older");
  {
    OutputFiles output;
    output.Plan(At("fix.exe"), "the patch program", {});
    output.Plan(At("new/deeper/fix.xm"), "the music", {});
    output.Stage(At("fix.exe"), kSome);
    output.Stage(At("new/deeper/fix.xm"), kSome);
  }
  EXPECT_EQ(Files(), std::vector<std::string>{"fix.exe"});
  EXPECT_EQ(Read("fix.exe"), "older");
}

TEST_F(OutputFilesTest, AFileThatCannotBeWrittenIsRefusedAndTakesTheOthersWithIt) {
  Write("plain", "a file, not a folder");
  try {
    OutputFiles output;
    output.Plan(At("made/fix.xm"), "the music", {});
    output.Plan(At("plain/fix.exe"), "the patch program", {});
    output.Stage(At("made/fix.xm"), kSome);
    output.Stage(At("plain/fix.exe"), kSome);
    ADD_FAILURE() << "no refusal";
  } catch (const Refusal& refusal) {
    EXPECT_EQ(std::string(refusal.what()), "cannot write " + At("plain/fix.exe") + ": " + At("plain") +
                                               " is a file, not a folder");
  }
  EXPECT_EQ(Files(), std::vector<std::string>{"plain"});
}

// Checked before anything is written: a destination that is no regular
// file, or that is an input or another output under any name.
TEST_F(OutputFilesTest, PlanRefusesWhatMustNotBeReplaced) {
  Write("form.exe", "program");
  Write("fix.ips", "patch");
  fs::create_hard_link(folder_ / "form.exe", folder_ / "hard.exe");
  fs::create_symlink("form.exe", folder_ / "soft.exe");
  fs::create_directory(folder_ / "fix.html");
  ASSERT_EQ(::mkfifo(At("pipe").c_str(), 0600), 0);
  const int unixSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = At("sock");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(::bind(unixSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink("loop-b", folder_ / "loop-a");
  fs::create_symlink("loop-a", folder_ / "loop-b");

  const std::vector<std::string> inputs = {At("form.exe"), At("fix.ips"), ""};
  const struct {
    std::string out;
    std::string says;
  } cases[] = {
      {At("form.exe"), At("form.exe") + " is " + At("form.exe") + " itself: the output would replace it"},
      {At("hard.exe"), At("hard.exe") + " is " + At("form.exe") + " itself: the output would replace it"},
      {At("soft.exe"), At("soft.exe") + " is " + At("form.exe") + " itself: the output would replace it"},
      {At("sub/../fix.ips"), At("sub/../fix.ips") + " is " + At("fix.ips") + " itself: the output would replace it"},
      {At("fix.html"), "cannot write " + At("fix.html") + ": it is a folder"},
      {"/dev/null", "cannot write /dev/null: it is a device, not a file"},
      {At("pipe"), "cannot write " + At("pipe") + ": it is a FIFO, not a file"},
      {At("sock"), "cannot write " + At("sock") + ": it is a socket, not a file"},
      {At("loop-a"), "cannot look at " + At("loop-a") + ": Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    OutputFiles output;
    EXPECT_EQ(RefusalOf([&] { output.Plan(c.out, "the output", inputs); }), c.says) << c.out;
  }
  ::close(unixSocket);

  // Two outputs that are one file: through a link, or by name.
  Write("fix.exe", "older");
  fs::create_symlink("fix.exe", folder_ / "fix.xm");
  OutputFiles output;
  output.Plan(At("fix.exe"), "the patch program", inputs);
  EXPECT_EQ(RefusalOf([&] { output.Plan(At("fix.xm"), "the music", inputs); }),
            At("fix.xm") + " is " + At("fix.exe") + " itself: the music and the patch program cannot both be "
                                                    "written there");
  EXPECT_EQ(RefusalOf([&] { output.Plan(At("./fix.exe"), "the page", inputs); }),
            At("./fix.exe") + " is " + At("fix.exe") + " itself: the page and the patch program cannot both be "
                                                       "written there");
  EXPECT_EQ(Read("fix.exe"), "older");
}

TEST_F(OutputFilesTest, AFileThatMayNotBeChangedIsRefusedBeforeAnythingIsWritten) {
  Write("fix.exe", "older");
  if (!MakeImmutable("fix.exe")) GTEST_SKIP() << "no immutable files here";
  OutputFiles output;
  EXPECT_EQ(RefusalOf([&] { output.Plan(At("fix.exe"), "the patch program", {}); }),
            "cannot write " + At("fix.exe") + ": Operation not permitted");
}

// A link is kept and the file it names replaced, with the temporary file
// in that file's own folder so that the rename stays on its file system.
TEST_F(OutputFilesTest, ALinkIsFollowedAndKept) {
  fs::create_directory(folder_ / "real");
  Write("real/fix.ips", "older");
  fs::create_symlink("real/fix.ips", folder_ / "fix.ips");
  fs::create_symlink("nowhere.ips", folder_ / "dangling.ips");
  OutputFiles output;
  output.Plan(At("fix.ips"), "the patch", {});
  output.Plan(At("dangling.ips"), "the other patch", {});
  output.Stage(At("fix.ips"), kSome);
  output.Stage(At("dangling.ips"), Bytes{'z'});
  output.Commit();
  EXPECT_TRUE(fs::is_symlink(folder_ / "fix.ips"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "dangling.ips"));
  EXPECT_EQ(Read("real/fix.ips"), "ab");
  EXPECT_EQ(Read("nowhere.ips"), "z");
  EXPECT_EQ(Files(), (std::vector<std::string>{"dangling.ips", "fix.ips", "nowhere.ips", "real", "real/fix.ips"}));
}

// The case: the page's name may not be replaced (immutable), found
// only at the rename. The files renamed before it get back what they held.
TEST_F(OutputFilesTest, ARenameThatFailsPutsBackTheOnesBeforeIt) {
  Write("fix.xm", "older tune");
  Write("fix.html", "older page");
  {
    OutputFiles output;
    for (const char* name : {"fix.xm", "fix.txt", "fix.html", "fix.exe"}) output.Plan(At(name), name, {});
    for (const char* name : {"fix.xm", "fix.txt", "fix.html", "fix.exe"}) output.Stage(At(name), kSome);
    if (!MakeImmutable("fix.html")) GTEST_SKIP() << "no immutable files here";
    EXPECT_EQ(RefusalOf([&] { output.Commit(); }), "cannot write " + At("fix.html") + ": Operation not permitted");
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"fix.html", "fix.xm"}));
  EXPECT_EQ(Read("fix.xm"), "older tune");
  EXPECT_EQ(Read("fix.html"), "older page");
}

// The patch program may be started as it stands on a system that runs
// Windows programs; its music, its text and a patch are data and are
// never made executable.
TEST_F(OutputFilesTest, OnlyTheProgramGetsTheExecuteBits) {
  {
    OutputFiles output;
    output.Plan(At("fix.xm"), "the music", {});
    output.Plan(At("fix.exe"), "the patch program", {});
    output.Stage(At("fix.xm"), kSome);
    output.Stage(At("fix.exe"), kSome, FileMode::Program);
    output.Commit();
  }
  const auto executable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  EXPECT_EQ(fs::status(folder_ / "fix.xm").permissions() & executable, fs::perms::none);
  EXPECT_NE(fs::status(folder_ / "fix.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_NE(fs::status(folder_ / "fix.xm").permissions() & fs::perms::owner_read, fs::perms::none);
}

// A copy keeps its original's mode; it is the caller's to change before it
// takes the name.
TEST_F(OutputFilesTest, ACopyKeepsTheModeOfItsOriginalAndTakesItsNameWhole) {
  Write("game.bin", "0123456789");
  fs::permissions(folder_ / "game.bin", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  OutputFiles output;
  output.Plan(At("game.bin_backup"), "the backup", {At("game.bin")});
  const std::string copy = output.StageCopy(At("game.bin_backup"), At("game.bin"));
  EXPECT_EQ(fs::path(copy).parent_path(), folder_);
  EXPECT_FALSE(fs::exists(folder_ / "game.bin_backup"));
  output.Commit();
  EXPECT_EQ(Read("game.bin_backup"), "0123456789");
  EXPECT_EQ(fs::status(folder_ / "game.bin_backup").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Files(), (std::vector<std::string>{"game.bin", "game.bin_backup"}));
}
