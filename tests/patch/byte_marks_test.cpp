// The marks "Patch!" keeps of the bytes later records claim, and how fast
// they pass over what is marked already.

#include "patch/byte_marks.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace {

using Stretches = std::vector<std::pair<std::size_t, std::size_t>>;

// What Claim must report: the unmarked stretches of [from, to), by a plain
// walk over one flag per byte, which it then marks.
Stretches ClaimByFlags(std::vector<bool>& marked, std::size_t from, std::size_t to) {
  Stretches unmarked;
  for (std::size_t at = from; at < to; ++at) {
    if (marked[at]) continue;
    if (!unmarked.empty() && unmarked.back().second == at) {
      ++unmarked.back().second;
    } else {
      unmarked.push_back({at, at + 1});
    }
    marked[at] = true;
  }
  return unmarked;
}

}  // namespace

// Claims of every length, at and across the edges of a word (64 bytes) and
// of a summary word (4096 bytes), report exactly the stretches not marked
// before, and the searches agree with the flags at every step.
TEST(ByteMarks, ClaimReportsExactlyTheStretchesNotMarkedBefore) {
  const struct {
    const char* name;
    std::size_t size;
    std::size_t longest;
  } cases[] = {
      {"short claims in a few words", 300, 10},
      {"claims across words and summaries", 3 * 4096 + 17, 700},
      {"long claims over 200 KB", 200000, 30000},
  };
  for (const auto& c : cases) {
    std::mt19937 random(static_cast<unsigned>(c.size));
    ByteMarks marks(c.size);
    std::vector<bool> flags(c.size);
    for (int i = 0; i < 2000; ++i) {
      const std::size_t from = random() % c.size;
      const std::size_t to = std::min(c.size, from + random() % (c.longest + 1));
      const std::size_t probe = random() % c.size;
      std::size_t nextUnmarked = probe;
      while (nextUnmarked < c.size && flags[nextUnmarked]) ++nextUnmarked;
      std::size_t nextMarked = probe;
      while (nextMarked < c.size && !flags[nextMarked]) ++nextMarked;
      ASSERT_EQ(marks.NextUnmarked(probe, c.size), nextUnmarked) << c.name << ", claim " << i;
      ASSERT_EQ(marks.NextMarked(probe, c.size), nextMarked) << c.name << ", claim " << i;

      Stretches reported;
      marks.Claim(from, to, [&](std::size_t begin, std::size_t end) { reported.push_back({begin, end}); });
      ASSERT_EQ(reported, ClaimByFlags(flags, from, to)) << c.name << ", claim " << i;
    }
  }
}

// The searches stop at the end they are given, marked or not beyond it.
TEST(ByteMarks, SearchesStopAtTheirEnd) {
  ByteMarks marks(200);
  marks.Mark(10, 140);
  EXPECT_EQ(marks.NextUnmarked(10, 100), 100u) << "marked up to the end";
  EXPECT_EQ(marks.NextMarked(0, 5), 5u) << "unmarked up to the end";
  EXPECT_EQ(marks.NextMarked(0, 200), 10u);
  EXPECT_EQ(marks.NextUnmarked(10, 200), 140u);
  EXPECT_EQ(marks.NextUnmarked(150, 150), 150u) << "an empty stretch";
  marks.Mark(140, 200);
  EXPECT_EQ(marks.NextUnmarked(10, 200), 200u) << "marked to the last byte";
}
