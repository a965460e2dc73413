// Comparing and copying a few bytes without the C library: every count,
// from none to several lanes, with a difference at every place.

#include "diff/few_bytes.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FewBytes, SameBytesFindsADifferenceAtEveryPlace) {
  constexpr std::size_t kMost = 80;
  // One more byte at each end, different, that no comparison may look at.
  std::vector<std::uint8_t> a(kMost + 2, 3), b(kMost + 2, 3);
  a.front() = b.back() = 4;
  for (std::size_t count = 0; count <= kMost; ++count) {
    EXPECT_TRUE(SameBytes(a.data() + 1, b.data() + 1, count)) << count;
    for (std::size_t at = 0; at < count; ++at) {
      b[1 + at] = 9;
      EXPECT_FALSE(SameBytes(a.data() + 1, b.data() + 1, count)) << count << " " << at;
      b[1 + at] = 3;
    }
  }
}

TEST(FewBytes, CopyBytesWritesExactlyTheCount) {
  constexpr std::size_t kMost = 80;
  std::vector<std::uint8_t> from(kMost);
  for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<std::uint8_t>(i + 1);
  for (std::size_t count = 0; count <= kMost; ++count) {
    std::vector<std::uint8_t> to(kMost + 2, 0xEE);
    CopyBytes(to.data() + 1, from.data(), count);
    EXPECT_EQ(to.front(), 0xEE) << count;
    EXPECT_EQ(std::vector<std::uint8_t>(to.begin() + 1, to.begin() + 1 + static_cast<std::ptrdiff_t>(count)),
              std::vector<std::uint8_t>(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(count)))
        << count;
    for (std::size_t at = 1 + count; at < to.size(); ++at) EXPECT_EQ(to[at], 0xEE) << count << " " << at;
  }
}
