// Finding the bytes a patch must write, a word at a time: every alignment
// and every length of tail must give what a byte-by-byte look gives.

#include "diff/change_scan.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::vector<std::pair<std::int64_t, std::int64_t>> Spans(const Bytes& original, const Bytes& modified) {
  std::vector<std::pair<std::int64_t, std::int64_t>> spans;
  ChangeScan scan(original, modified);
  for (Span span{}; scan.Next(span);) spans.emplace_back(span.start, span.end);
  return spans;
}

}  // namespace

TEST(ChangeScan, WordSearchesAgreeWithAByteByByteLook) {
  constexpr std::int64_t kSize = 80;
  for (std::int64_t mark = 0; mark <= kSize; ++mark) {
    // Equal bytes but for one at mark (none when mark is kSize).
    Bytes a(kSize, 7), b(kSize, 7), other(kSize, 7);
    if (mark < kSize) b[static_cast<std::size_t>(mark)] = 9;
    // Differing bytes but for one at mark.
    for (std::size_t i = 0; i < other.size(); ++i) other[i] = static_cast<std::uint8_t>(i == static_cast<std::size_t>(mark) ? 7 : 8);
    for (std::int64_t from = 0; from <= kSize; from += 3) {
      for (std::int64_t to = from; to <= kSize; to += 5) {
        const std::int64_t expected = mark >= from && mark < to ? mark : to;
        EXPECT_EQ(FirstDifference(a.data(), b.data(), from, to), expected) << from << " " << to;
        EXPECT_EQ(FirstAgreement(a.data(), other.data(), from, to), expected) << from << " " << to;
        EXPECT_EQ(FirstOther(b.data(), 7, from, to), expected) << from << " " << to;
        EXPECT_EQ(FirstEqual(other.data(), 7, from, to), expected) << from << " " << to;
      }
    }
  }
}

TEST(ChangeScan, FindsTheStretchesToWrite) {
  using S = std::vector<std::pair<std::int64_t, std::int64_t>>;
  const struct {
    const char* what;
    std::string original;
    std::string modified;
    S spans;
  } cases[] = {
      {"identical", "abcdef", "abcdef", {}},
      {"two stretches", "abcdefgh", "aXYdefZh", {{1, 3}, {6, 7}}},
      {"a change at the end joins the growth", "abc", "abXYZ", {{2, 5}}},
      {"zeros in the growth need no writing", "ab", std::string("abc\0\0d\0\0", 8), {{2, 3}, {5, 6}, {7, 8}}},
      {"the growth's last byte is written even when zero", "ab", std::string("ab\0\0", 4), {{3, 4}}},
      {"an empty original", "", "xy", {{0, 2}}},
      {"a shorter modified file is compared over its length", "abcdef", "aXc", {{1, 2}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Spans(Of(c.original), Of(c.modified)), c.spans) << c.what;
}
