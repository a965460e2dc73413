// pakwright apply over the in-memory file system: the whole patch checked
// first, then the target written exactly as "Patch!" writes it.

#include "ips/patch_application.h"

#include <gtest/gtest.h>

#include <functional>

#include "fake_file_system.h"
#include "ips_builder.h"
#include "patch_flow.h"
#include "refusal.h"

namespace {

const std::string kPatchFile = "fix.exe";
const std::string kGame = "game.bin";

// Overlapping records, a run of length 0, a zero-length tail record and
// records that make the target grow: everything the order of writes decides.
Bytes TrickyPayload() {
  return IpsBuilder()
      .Plain(2, "abcdef")
      .Run(4, 3, 'Z')
      .Run(1, 0, 'Q')
      .Plain(12, "far")
      .Plain(3, "x")
      .Run(20, 2, '!')
      .End();
}

struct Applying {
  FakeFileSystem files;
  AppliedPatch applied;

  explicit Applying(const Bytes& target) { files.files[kGame] = target; }
  // The refusal's text, empty when there is none.
  std::string Apply(const Bytes& patchFile, bool backup = false) {
    files.files[kPatchFile] = patchFile;
    try {
      applied = ApplyPatchFile(files, patchFile, {kPatchFile, kGame, backup});
    } catch (const Refusal& refusal) {
      return refusal.what();
    }
    return "";
  }
  const Bytes& Target() { return files.files.at(kGame); }
};

}  // namespace

TEST(ApplyPatchFile, WritesWhatPatchWritesFromAProgramOrAPlainPatch) {
  const Bytes target = Text("0123456789");
  const Bytes executable = Executable(ProgramImage(300), TrickyPayload());

  // The program itself, "Select file" then "Patch!".
  PatchFlow flow(executable, target);
  flow.SelectFile();
  flow.Patch();
  ASSERT_EQ(flow.window.notes.back(), "Operation completed!");
  const Bytes patched = flow.files.files.at(kTarget);
  ASSERT_EQ(patched, Text(std::string("01axZZZf89\0\0far\0\0\0\0\0!!", 22)));

  for (const Bytes& patchFile : {executable, TrickyPayload()}) {
    Applying applying(target);
    EXPECT_EQ(applying.Apply(patchFile), "");
    EXPECT_EQ(applying.Target(), patched);
    EXPECT_EQ(applying.applied.records, 6u);
    EXPECT_TRUE(applying.applied.backupName.empty());
    EXPECT_EQ(applying.files.files.count(kGame + "_backup"), 0u);
    EXPECT_EQ(applying.files.OpenCount(), 0);
  }
}

TEST(ApplyPatchFile, BackupIsTheTargetAsItWasBeforeThePatch) {
  Applying applying(Text("0123456789"));
  EXPECT_EQ(applying.Apply(TrickyPayload(), true), "");
  EXPECT_EQ(applying.applied.backupName, "game.bin_backup");
  EXPECT_EQ(applying.files.files.at("game.bin_backup"), Text("0123456789"));
  EXPECT_NE(applying.Target(), Text("0123456789"));
  // An existing backup is replaced, as the check box does.
  applying.files.files["game.bin_backup"] = Text("old");
  applying.files.files[kGame] = Text("fresh");
  EXPECT_EQ(applying.Apply(IpsBuilder().End(), true), "");
  EXPECT_EQ(applying.files.files.at("game.bin_backup"), Text("fresh"));
}

TEST(ApplyPatchFile, RefusalsWriteNothingAtAll) {
  const Bytes target = Text("0123456789");
  const struct {
    const char* name;
    Bytes patchFile;
    std::function<void(FakeFileSystem&)> arrange;
    const char* says;
  } cases[] = {
      {"a file without a patch", ProgramImage(200), {},
       "fix.exe: no payload signature: this is not a patch program (nor an IPS patch)"},
      {"a payload cut short in its last record",
       Executable(ProgramImage(200), IpsBuilder().Plain(1, "ab").Raw({0, 0, 9, 0, 5, 'x'}).Unfinished()),
       {},
       "fix.exe: record 2 at offset 212 (0xD4) is cut short: the patch ends at offset 218 (0xDA)"},
      {"a plain patch without its end marker", IpsBuilder().Plain(1, "ab").Unfinished(), {},
       "fix.exe: the \"EOF\" marker is missing: the patch ends at offset 12 (0xC)"},
      {"a target that is missing", TrickyPayload(), [](FakeFileSystem& files) { files.files.erase(kGame); },
       "cannot open game.bin: it is not an existing file"},
      {"a read-only target", TrickyPayload(),
       [](FakeFileSystem& files) { files.openErrors[kGame] = kFileAccessDenied; },
       "cannot open game.bin for writing: File access denied"},
      {"a target held by another program", TrickyPayload(), [](FakeFileSystem& files) { files.openErrors[kGame] = 16; },
       "cannot open game.bin for writing: Device or resource busy"},
      {"a backup that cannot be made", TrickyPayload(),
       [](FakeFileSystem& files) { files.copyFailsTo.insert("game.bin_backup"); },
       "the backup copy game.bin_backup cannot be made"},
  };
  for (const auto& c : cases) {
    Applying applying(target);
    if (c.arrange) c.arrange(applying.files);
    const std::string said = applying.Apply(c.patchFile, true);
    EXPECT_EQ(said, c.says) << c.name;
    EXPECT_EQ(applying.files.WriteCalls(), 0) << c.name;
    if (applying.files.files.count(kGame) != 0) {
      EXPECT_EQ(applying.Target(), target) << c.name;
    }
    EXPECT_EQ(applying.files.files.count("game.bin_backup"), 0u) << c.name;
    EXPECT_EQ(applying.files.OpenCount(), 0) << c.name;
  }
}

TEST(ApplyPatchFile, AFailedWriteIsReportedAsSuch) {
  Applying applying(Text("0123456789"));
  applying.files.beforeCall = [](const FileCall& call) {
    if (call.routine == "write") RaiseFileError(kDiskFull);
  };
  try {
    applying.Apply(TrickyPayload());
    ADD_FAILURE() << "no failure";
  } catch (const WriteFailure& failure) {
    EXPECT_STREQ(failure.what(), "cannot write game.bin: Disk full");
  }
  EXPECT_EQ(applying.files.OpenCount(), 0);
}

TEST(ApplyPatchFile, BytesAfterTheEndMarkerAreNotAppliedAndWarnedOf) {
  Bytes patch = IpsBuilder().Plain(0, "A").End();
  patch.insert(patch.end(), {0, 0, 1, 0, 1, 'B'});
  Applying applying(Text("xyz"));
  EXPECT_EQ(applying.Apply(patch), "");
  EXPECT_EQ(applying.Target(), Text("Ayz"));
  ASSERT_EQ(applying.applied.warnings.size(), 1u);
  EXPECT_EQ(applying.applied.warnings[0],
            "fix.exe: 6 bytes after the \"EOF\" marker at offset 14 (0xE) are not applied "
            "(the program never reads them)");
}
