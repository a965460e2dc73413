// pakwright apply's work over the in-memory file system: the whole patch
// checked first, then the records written exactly as "Patch!" writes them.

#include "ips/patch_application.h"

#include <gtest/gtest.h>

#include "fake_file_system.h"
#include "ips_builder.h"
#include "patch_flow.h"
#include "refusal.h"
#include "refusal_of.h"

namespace {

const std::string kPatchFile = "fix.exe";
const std::string kGame = "game.bin";

// Overlapping records, a run of length 0, a zero-length tail record and
// records that make the target grow: everything the order of writes decides.
Bytes TrickyPayload() {
  // On "0123456789" the first record gives "01abcdef89" and the run over it "01abZZZf89"; the
  // later "x" at 3 then replaces the "b". Written in reverse order, "abcdef" would cover both. The
  // records at 12 and 20 start past the end of the ten bytes, so each leaves a gap before it.
  return IpsBuilder()
      .Plain(2, "abcdef")
      .Run(4, 3, 'Z')
      .Run(1, 0, 'Q')
      .Plain(12, "far")
      .Plain(3, "x")
      .Run(20, 2, '!')
      .End();
}

}  // namespace

TEST(WriteRecords, WritesWhatPatchWritesFromAProgramOrAPlainPatch) {
  const Bytes target = Text("0123456789");
  const Bytes executable = Executable(ProgramImage(300), TrickyPayload());

  // The program itself, "Select file" then "Patch!".
  PatchFlow flow(executable, target);
  // The file has to be selected before it can be patched; what this flow leaves in the target is
  // the measure for WriteRecords below.
  flow.SelectFile();
  flow.Patch();
  ASSERT_EQ(flow.window.notes.back(), "Operation completed!");
  const Bytes patched = flow.files.files.at(kTarget);
  // The length is given because the text holds zero bytes and would otherwise end after
  // "01axZZZf89": 10 bytes, a gap of 2, "far", a gap of 5 and "!!" make 22.
  ASSERT_EQ(patched, Text(std::string("01axZZZf89\0\0far\0\0\0\0\0!!", 22)));

  // Both forms must give the same bytes: the payload behind 300 bytes of program, and the payload
  // alone.
  for (const Bytes& patchFile : {executable, TrickyPayload()}) {
    FakeFileSystem files;
    files.files[kGame] = target;
    const StudiedPatch patch = StudyPatchFile(patchFile, kPatchFile);
    // The run of length 0 counts as a record though it writes nothing; the end marker does not
    // count.
    EXPECT_EQ(patch.count, 6u);
    EXPECT_TRUE(patch.warnings.empty());
    WriteRecords(files, patch, kGame);
    EXPECT_EQ(files.files.at(kGame), patched);
    EXPECT_EQ(files.OpenCount(), 0);
  }
}

TEST(StudyPatchFile, RefusesWhatIsNoWholePatchNamingTheFile) {
  const struct {
    const char* name;
    Bytes patchFile;
    const char* says;
  } cases[] = {
      {"a file without a patch", ProgramImage(200),
       "fix.exe: no payload signature: this is not a patch program (nor an IPS patch)"},
      {"a payload cut short in its last record",
       Executable(ProgramImage(200), IpsBuilder().Plain(1, "ab").Raw({0, 0, 9, 0, 5, 'x'}).Unfinished()),
       "fix.exe: record 2 at offset 212 (0xD4) is cut short: the patch ends at offset 218 (0xDA)"},
      {"a plain patch without its end marker", IpsBuilder().Plain(1, "ab").Unfinished(),
       "fix.exe: the \"EOF\" marker is missing: the patch ends at offset 12 (0xC)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RefusalOf([&] { StudyPatchFile(c.patchFile, kPatchFile); }), c.says) << c.name;
  }
}

TEST(StudyPatchFile, BytesAfterTheEndMarkerAreNotAppliedAndWarnedOf) {
  Bytes patchFile = IpsBuilder().Plain(0, "A").End();
  // These six bytes form a valid record that would write "B" at offset 1, so applying them by
  // mistake would show as "ABz". They start at 14: 5 bytes of signature, 6 of record, 3 of marker.
  patchFile.insert(patchFile.end(), {0, 0, 1, 0, 1, 'B'});
  const StudiedPatch patch = StudyPatchFile(patchFile, kPatchFile);
  ASSERT_EQ(patch.warnings.size(), 1u);
  EXPECT_EQ(patch.warnings[0],
            "fix.exe: 6 bytes after the \"EOF\" marker at offset 14 (0xE) are not applied "
            "(the program never reads them)");
  FakeFileSystem files;
  files.files[kGame] = Text("xyz");
  WriteRecords(files, patch, kGame);
  EXPECT_EQ(files.files.at(kGame), Text("Ayz"));
}

TEST(CheckOpensForWriting, RefusesWhatPatchCouldNotOpenNamingWhy) {
  const struct {
    const char* name;
    int code;
    const char* says;
  } cases[] = {
      {"a read-only target", kFileAccessDenied, "cannot open game.bin for writing: File access denied"},
      {"a target held by another program", 16, "cannot open game.bin for writing: Device or resource busy"},
  };
  for (const auto& c : cases) {
    FakeFileSystem files;
    files.files[kGame] = Text("0123456789");
    files.openErrors[kGame] = c.code;
    EXPECT_EQ(RefusalOf([&] { CheckOpensForWriting(files, kGame, kGame); }), c.says) << c.name;
    // The check must find the problem by opening alone, before a byte of the target is touched.
    EXPECT_EQ(files.WriteCalls(), 0) << c.name;
  }
  FakeFileSystem files;
  files.files[kGame] = Text("0123456789");
  CheckOpensForWriting(files, kGame, kGame);
  // A target that opens is accepted without a refusal and let go again, so WriteRecords can open
  // it afterwards.
  EXPECT_EQ(files.OpenCount(), 0);
}

TEST(WriteRecords, AFailedWriteRaisesItsErrorAndClosesTheFile) {
  FakeFileSystem files;
  files.files[kGame] = Text("0123456789");
  // Only writes fail, so the target is already open when the error comes.
  files.beforeCall = [](const FileCall& call) {
    if (call.routine == "write") RaiseFileError(kDiskFull);
  };
  try {
    WriteRecords(files, StudyPatchFile(TrickyPayload(), kPatchFile), kGame);
    // Without this, a WriteRecords that swallowed the error would pass.
    ADD_FAILURE() << "no failure";
  } catch (const FileError& error) {
    EXPECT_EQ(FileErrorReason(error), "Disk full");
  }
  // The error must not leave the target open on its way out to the caller.
  EXPECT_EQ(files.OpenCount(), 0);
}
