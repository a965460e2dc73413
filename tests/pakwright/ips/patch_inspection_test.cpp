// pakwright inspect: the records a patch program or an IPS patch writes,
// one line each, and a broken payload named where it breaks.

#include "ips/patch_inspection.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "pe_fixture.h"
#include "program/program_stamp.h"
#include "refusal_of.h"

namespace {

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

TEST(InspectPatchProgram, ListsTheRecordsTheProgramWrites) {
  const Bytes ips = Of(std::string("PATCH\x00\x00\x10\x00\x00\x00\x04\xFF\x01\x02\x03\x00\x02\xAA\xBB"
                                   "\x00\x00\x20\x00\x00\x00\x00\x05" "EOF", 31));
  const Bytes made =
      StampPatchProgram(MakePeFixture().bytes, "form.exe", ips, "fix.ips", "09/21/2016 6:16:11", std::nullopt).bytes;
  const Inspection inspection = InspectPatchProgram(made, "fix.exe");
  EXPECT_FALSE(inspection.problem);
  const std::size_t header = made.size() - ips.size();
  EXPECT_EQ(inspection.report,
            "payload at offset " + std::to_string(header) + " (0x" + [&] {
              char hex[20];
              std::snprintf(hex, sizeof hex, "%zX", header);
              return std::string(hex);
            }() + "), 3 records\n"
                  "creation date: 09/21/2016 6:16:11\n"
                  "number  offset  end offset   size  kind\n"
                  "     1      10          13      4  run of FF\n"
                  "     2   10203       10204      2  data\n"
                  "     3      20           -      0  run of 05\n");
}

TEST(InspectPatchProgram, ReportsACutShortPayloadAfterTheRecordsBeforeIt) {
  // An image of 64 bytes and its four zeros, then the payload.
  const Bytes file = Of(std::string(64, 'x') + std::string("\0\0\0\0PATCH\x00\x00\x01\x00\x01z\x00\x00\x02\x00\x05", 20));
  const Inspection inspection = InspectPatchProgram(file, "fix.exe");
  ASSERT_TRUE(inspection.problem);
  EXPECT_EQ(*inspection.problem, "record 2 at offset 79 (0x4F) is cut short: the patch ends at offset 84 (0x54)");
  EXPECT_NE(inspection.report.find("     1       1           1      1  data\n"), std::string::npos) << inspection.report;
  EXPECT_EQ(RefusalOf([] { InspectPatchProgram(Bytes(100, 0), "fix.exe"); }),
            "fix.exe: no payload signature: this is not a patch program (nor an IPS patch)");
}

TEST(InspectPatchProgram, ListsAPlainIpsPatchFromItsFirstByte) {
  // What diff wrote, looked at before it goes into a program; a signature
  // inside its data does not count.
  const Bytes ips = Of(std::string("PATCH\x00\x00\x10\x00\x09\x00\x00\x00\x00PATCH" "EOF", 22));
  const Inspection inspection = InspectPatchProgram(ips, "fix.ips");
  EXPECT_FALSE(inspection.problem);
  EXPECT_EQ(inspection.report,
            "payload at offset 0 (0x0), 1 record\n"
            "number  offset  end offset   size  kind\n"
            "     1      10          18      9  data\n");
}
