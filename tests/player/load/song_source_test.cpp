// The memory source: reads past the end deliver nothing but still advance,
// seeks out of range are ignored.
#include "player/load/song_source.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

struct MemorySource : ::testing::Test {
  std::array<uint8_t, 10> bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  SongSource source{};
  void SetUp() override { UseMemorySource(source, bytes.data(), static_cast<int32_t>(bytes.size())); }
};

TEST_F(MemorySource, ReadsInOrderAndAdvances) {
  std::array<uint8_t, 4> out{};
  SourceRead(source, out.data(), 4);
  EXPECT_EQ(out, (std::array<uint8_t, 4>{0, 1, 2, 3}));
  SourceRead(source, out.data(), 4);
  EXPECT_EQ(out, (std::array<uint8_t, 4>{4, 5, 6, 7}));
  EXPECT_EQ(source.SourcePos, 8);
}

TEST_F(MemorySource, ReadPastTheEndCopiesTheRestAndAdvancesByTheFullCount) {
  SourceSeek(source, 8, kSeekFromStart);
  std::array<uint8_t, 4> out{0xAA, 0xAA, 0xAA, 0xAA};
  SourceRead(source, out.data(), 4);
  EXPECT_EQ(out, (std::array<uint8_t, 4>{8, 9, 0xAA, 0xAA}));
  EXPECT_EQ(source.SourcePos, 12);
  // Nothing is left: the destination stays and the position too.
  out.fill(0xBB);
  SourceRead(source, out.data(), 4);
  EXPECT_EQ(out, (std::array<uint8_t, 4>{0xBB, 0xBB, 0xBB, 0xBB}));
  EXPECT_EQ(source.SourcePos, 12);
}

TEST_F(MemorySource, HugeReadsNeverWrapThePosition) {
  // The module may ask for far more than it holds; only what is there is
  // copied and the position stops at the largest value instead of wrapping.
  SourceSeek(source, 5, kSeekFromStart);
  std::array<uint8_t, 5> out{};
  SourceRead(source, out.data(), INT32_MAX);
  EXPECT_EQ(out, (std::array<uint8_t, 5>{5, 6, 7, 8, 9}));
  EXPECT_EQ(source.SourcePos, INT32_MAX);
  SourceSeek(source, -1, kSeekFromCurrent);  // still beyond the end: ignored
  EXPECT_EQ(source.SourcePos, INT32_MAX);
  SourceSeek(source, 0, kSeekFromStart);
  EXPECT_EQ(source.SourcePos, 0);
}

TEST_F(MemorySource, SeeksOutOfRangeAreIgnored) {
  struct Case {
    int32_t start, offset, origin, expected;
  };
  const Case cases[] = {
      {0, 10, kSeekFromStart, 10},   // the very end is a valid position
      {0, 11, kSeekFromStart, 0},    // beyond the end: ignored
      {5, -1, kSeekFromStart, 5},    // below 0: ignored
      {5, 3, kSeekFromCurrent, 8},
      {5, -5, kSeekFromCurrent, 0},
      {5, -6, kSeekFromCurrent, 5},
      {5, 6, kSeekFromCurrent, 5},
      {5, INT32_MAX, kSeekFromCurrent, 5},  // no overflow into a valid target
  };
  for (const Case& c : cases) {
    source.SourcePos = c.start;
    SourceSeek(source, c.offset, c.origin);
    EXPECT_EQ(source.SourcePos, c.expected) << c.start << " " << c.offset << " " << c.origin;
  }
}

}  // namespace
