// pakwright apply as a user runs it: the patched file takes the target's
// place whole, as the same kind of file it was; links, hard links and
// backups are what they were meant to be.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "ips_builder.h"
#include "tool_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string kTarget = "0123456789";
const std::string kPatched = "0AB34567ZZ";

class ApplyCommand : public ToolFolder {
 protected:
  void SetUp() override {
    ToolFolder::SetUp();
    const std::vector<std::uint8_t> ips = IpsBuilder().Plain(1, "AB").Run(8, 2, 'Z').End();
    Write("fix.ips", std::string(ips.begin(), ips.end()));
    Write("t.bin", kTarget);
  }
  struct stat StatusOf(const std::string& name) const {
    struct stat status {};
    ::stat(At(name).c_str(), &status);
    return status;
  }
};

}  // namespace

// A new file takes the name in one step: the target is never seen
// half-patched, and keeps its mode and, where the system allows, its owner.
TEST_F(ApplyCommand, ThePatchedFileTakesTheTargetsPlaceKeepingItsModeAndOwner) {
  ASSERT_EQ(::chmod(At("t.bin").c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(At("t.bin").c_str(), 65534, 65534), 0);
  }
  const struct stat before = StatusOf("t.bin");

  ASSERT_EQ(Run("apply fix.ips t.bin"), 0) << err_;
  EXPECT_EQ(out_, "t.bin: 2 records applied\n");
  EXPECT_EQ(err_, "");
  EXPECT_EQ(Read("t.bin"), kPatched);
  const struct stat after = StatusOf("t.bin");
  EXPECT_NE(after.st_ino, before.st_ino) << "written in place";
  // A Windows program has no mode or owner to give a file: it gets what
  // its folder gives every new file.
  if (!WindowsToolUnderTest(kPakwrightUnderTest)) {
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    if (root) {
      EXPECT_EQ(after.st_uid, 65534u);
      EXPECT_EQ(after.st_gid, 65534u);
    }
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"fix.ips", "t.bin"}));
}

TEST_F(ApplyCommand, InPlaceWritesIntoTheTargetItselfAsTheProgramDoes) {
  const struct stat before = StatusOf("t.bin");
  ASSERT_EQ(Run("apply --in-place fix.ips t.bin --backup"), 0) << err_;
  EXPECT_EQ(out_, "t.bin_backup: the backup copy of t.bin\nt.bin: 2 records applied\n");
  EXPECT_EQ(Read("t.bin"), kPatched);
  EXPECT_EQ(Read("t.bin_backup"), kTarget);
  EXPECT_EQ(StatusOf("t.bin").st_ino, before.st_ino);
}

// A link to the target is followed: the file it names is patched, in its
// own folder, and the link stays. The backup goes beside the name given,
// as the program names it.
TEST_F(ApplyCommand, ALinkToTheTargetIsFollowedAndKept) {
  fs::create_directory(folder_ / "real");
  fs::rename(folder_ / "t.bin", folder_ / "real/t.bin");
  fs::create_symlink("real/t.bin", folder_ / "t.bin");
  ASSERT_EQ(Run("apply fix.ips t.bin --backup"), 0) << err_;
  EXPECT_TRUE(fs::is_symlink(folder_ / "t.bin"));
  EXPECT_EQ(Read("real/t.bin"), kPatched);
  EXPECT_EQ(Read("t.bin_backup"), kTarget);
  EXPECT_EQ(Files(), (std::vector<std::string>{"fix.ips", "real", "real/t.bin", "t.bin", "t.bin_backup"}));
}

// The patched file takes only the name given; another name of the same
// file (a hard link, as backup tools make) keeps the file as it was, and
// the user is told. --in-place patches the file under every name.
TEST_F(ApplyCommand, AnotherNameOfTheTargetKeepsTheFileAsItWasUnlessInPlace) {
  fs::create_hard_link(folder_ / "t.bin", folder_ / "other.bin");
  ASSERT_EQ(Run("apply fix.ips t.bin"), 0) << err_;
  EXPECT_EQ(err_,
            "pakwright: warning: t.bin had 2 names (hard links): only this one has the patched file; the others keep "
            "the file as it was (--in-place patches it under every name)\n");
  EXPECT_EQ(Read("t.bin"), kPatched);
  EXPECT_EQ(Read("other.bin"), kTarget);

  Write("t.bin", kTarget);
  fs::remove(folder_ / "other.bin");
  fs::create_hard_link(folder_ / "t.bin", folder_ / "other.bin");
  ASSERT_EQ(Run("apply --in-place fix.ips t.bin"), 0) << err_;
  EXPECT_EQ(err_, "");
  EXPECT_EQ(Read("other.bin"), kPatched);
}

// Each refusal names the file it is about and why; nothing is written.
TEST_F(ApplyCommand, TargetsAndBackupsThatCannotBeWrittenAreRefusedNamingWhy) {
  fs::create_directory(folder_ / "folder");
  ASSERT_EQ(::mkfifo(At("pipe").c_str(), 0644), 0);
  const struct {
    std::function<void()> arrange;
    std::string arguments;
    std::string says;
  } cases[] = {
      {{}, "apply fix.ips folder", "cannot patch folder: it is a folder"},
      {{}, "apply fix.ips pipe", "cannot patch pipe: it is a FIFO, not a file"},
      {{}, "apply fix.ips missing.bin", "cannot open missing.bin: it is not an existing file"},
      {[&] { fs::create_directory(folder_ / "t.bin_backup"); }, "apply fix.ips t.bin --backup",
       "cannot write t.bin_backup: it is a folder"},
      {[&] { ASSERT_EQ(::mkfifo(At("t.bin_backup").c_str(), 0644), 0); }, "apply fix.ips t.bin --backup",
       "cannot write t.bin_backup: it is a FIFO, not a file"},
      {[&] { fs::create_symlink("fix.ips", folder_ / "t.bin_backup"); },
       "apply fix.ips t.bin --backup --replace-backup",
       "t.bin_backup is fix.ips itself: the backup would replace it"},
  };
  for (const auto& c : cases) {
    fs::remove_all(folder_ / "t.bin_backup");
    if (c.arrange) c.arrange();
    EXPECT_EQ(Run(c.arguments), 1) << c.arguments;
    EXPECT_EQ(err_, "pakwright: " + c.says + "; nothing written\n") << c.arguments;
    EXPECT_EQ(Read("t.bin"), kTarget) << c.arguments;
  }
}
