/*
 * Feeds WalkIps whole patches as byte strings and checks what it returns: the records and the end
 * position when the walk is complete, or a problem text that names the offset where the walk
 * stopped.
 */
#include "patch/ips_walk.h"

#include <gtest/gtest.h>

namespace {

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

TEST(WalkIps, ReadsRecordsUpToTheEndMarker) {
  // The length 26 is given because the bytes contain zeros, and "EOF" is a separate literal
  // because its E would otherwise be read as part of \xFF. The walk ends at 5 header + 7 plain
  // record + 8 run record + 3 marker = 23.
  const Bytes patch = Of(std::string("PATCH\x01\x02\x03\x00\x02\xAA\xBB\x00\x00\x10\x00\x00\x00\x04\xFF" "EOF\x00\x10\x00", 26));
  const IpsWalk walk = WalkIps(patch);
  ASSERT_TRUE(walk.complete) << walk.problem;
  ASSERT_EQ(walk.records.size(), 2u);
  EXPECT_EQ(walk.records[0].offset, 0x010203u);
  EXPECT_EQ(walk.records[0].size, 2u);
  EXPECT_EQ(walk.records[1].offset, 0x10u);
  EXPECT_EQ(walk.records[1].runLength, 4u);
  EXPECT_EQ(walk.records[1].runValue, 0xFFu);
  EXPECT_EQ(walk.end, 23u) << "the truncation size after \"EOF\" is not part of the payload";
}

// A patch that stops exactly between records lacks the marker; one that stops inside a record is
// cut short. In the fifth case the record announces 4 data bytes and has 2.
TEST(WalkIps, BrokenPatchesAreNamedWithTheirOffset) {
  const struct {
    std::string patch;
    std::string problem;
  } cases[] = {
      {"", "no \"PATCH\" header at offset 0 (0x0)"},
      {"PATCX", "no \"PATCH\" header at offset 0 (0x0)"},
      {"PATCH", "the \"EOF\" marker is missing: the patch ends at offset 5 (0x5)"},
      {std::string("PATCH\x00\x00\x01\x00\x01x", 11), "the \"EOF\" marker is missing: the patch ends at offset 11 (0xB)"},
      {std::string("PATCH\x00\x00\x01\x00\x04xy", 12),
       "record 1 at offset 5 (0x5) is cut short: the patch ends at offset 12 (0xC)"},
      {std::string("PATCH\x00\x00\x01\x00\x01x\x00\x00\x02\x00\x00\x00", 17),
       "record 2 at offset 11 (0xB) is cut short: the patch ends at offset 17 (0x11)"},
      {"PATCHEO", "record 1 at offset 5 (0x5) is cut short: the patch ends at offset 7 (0x7)"},
  };
  for (const auto& c : cases) {
    const IpsWalk walk = WalkIps(Of(c.patch));
    EXPECT_FALSE(walk.complete) << c.problem;
    EXPECT_EQ(walk.problem, c.problem);
  }
}
