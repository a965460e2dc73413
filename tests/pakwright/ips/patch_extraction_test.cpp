// pakwright extract: the appended patch back out, byte for byte.

#include "ips/patch_extraction.h"

#include <gtest/gtest.h>

#include "ips_builder.h"
#include "pe_fixture.h"
#include "program/program_stamp.h"
#include "refusal.h"

namespace {

// Returns the refusal's text, or "" when the extraction goes through, so a missing refusal fails
// the comparison with the expected message. Other exceptions pass through and fail the test.
std::string RefusalOf(const Bytes& file) {
  try {
    ExtractPatch(file, "fix.exe");
  } catch (const Refusal& refusal) {
    return refusal.what();
  }
  return "";
}

}  // namespace

TEST(ExtractPatch, GivesBackWhatMakeAppendedUpToAndIncludingEof) {
  // Offset 0x454F45 is stored as the bytes "EOE", one below "EOF", so a reader must compare all
  // three bytes before it takes a record for the end.
  const Bytes ips = IpsBuilder().Plain(0x10, "abc").Run(0x20, 5, 0xEE).Plain(0x454F45, "z").End();
  Bytes trailing = ips;
  trailing.insert(trailing.end(), {'j', 'u', 'n', 'k'});
  for (const Bytes& given : {ips, trailing}) {
    const StampedProgram made =
        StampPatchProgram(MakePeFixture().bytes, "form.exe", given, "fix.ips", "09/21/2016 6:16:11", {});
    const ExtractedPatch extracted = ExtractPatch(made.bytes, "fix.exe");
    // Both rounds expect ips, not given: the junk behind the marker must be gone once the program
    // is stamped.
    EXPECT_EQ(Bytes(extracted.patch.begin(), extracted.patch.end()), ips);
    EXPECT_EQ(extracted.records, 3u);
    EXPECT_TRUE(extracted.warnings.empty());
  }
}

TEST(ExtractPatch, BytesBehindTheEndMarkerComeAlongWithAWarning) {
  // Joined by some other tool, which left bytes behind "EOF".
  Bytes program = Executable(ProgramImage(64), IpsBuilder().Run(1, 2, 3).End());
  program.insert(program.end(), {1, 2, 3});
  const ExtractedPatch extracted = ExtractPatch(program, "fix.exe");
  // The payload starts right behind the 64-byte image, and the three extra bytes count as part of
  // the result.
  EXPECT_EQ(Bytes(extracted.patch.begin(), extracted.patch.end()), Bytes(program.begin() + 64, program.end()));
  ASSERT_EQ(extracted.warnings.size(), 1u);
  // Offset 80 is where the marker ends: 64 for the image, 5 for "PATCH", 8 for the run record, 3
  // for "EOF".
  EXPECT_EQ(extracted.warnings[0],
            "fix.exe: the 3 bytes after the \"EOF\" marker at offset 80 (0x50) come along "
            "(the program never reads them)");
}

TEST(ExtractPatch, RefusesWhatHoldsNoWholePatch) {
  EXPECT_EQ(RefusalOf(ProgramImage(64)),
            "fix.exe: no payload signature: this is not a patch program (nor an IPS patch)");
  EXPECT_EQ(RefusalOf(IpsBuilder().End()), "fix.exe is a plain IPS patch already, not a patch program");
  // 64 for the image, 5 for "PATCH" and 3 + 2 + 2 for the record make 76, where a marker should
  // follow.
  EXPECT_EQ(RefusalOf(Executable(ProgramImage(64), IpsBuilder().Plain(1, "ab").Unfinished())),
            "fix.exe: the \"EOF\" marker is missing: the patch ends at offset 76 (0x4C)");
}
