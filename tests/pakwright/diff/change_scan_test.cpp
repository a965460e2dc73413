// Finding the bytes a patch must write, 16 bytes and a block at a time:
// every alignment, every length of tail and every leap over a long
// stretch must give what a byte-by-byte look gives.

#include "diff/change_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "diff_oracle.h"

namespace {

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

using Spans = std::vector<std::pair<std::int64_t, std::int64_t>>;

template <typename Word>
Spans SpansOf(const Bytes& original, const Bytes& modified) {
  Spans spans;
  ChangeScanOf<Word> scan(original, modified);
  for (Span span{}; scan.Next(span);) spans.emplace_back(span.start, span.end);
  return spans;
}

// The scan of this build, and of the other one's word: blocks of 64 bytes
// and of 32 must find the same.
Spans ScannedSpans(const Bytes& original, const Bytes& modified) {
  const Spans spans = SpansOf<std::uint64_t>(original, modified);
  EXPECT_EQ(SpansOf<std::uint32_t>(original, modified), spans) << "the scan in blocks of 32 bytes";
  return spans;
}

// The maximal stretches of the bytes a byte-by-byte look says must be
// written.
Spans ExpectedSpans(const Bytes& original, const Bytes& modified) {
  const std::vector<bool> must = diff_oracle::MustWrite(original, modified);
  Spans spans;
  for (std::size_t at = 0; at < must.size();) {
    if (!must[at]) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < must.size() && must[at]) ++at;
    spans.emplace_back(static_cast<std::int64_t>(start), static_cast<std::int64_t>(at));
  }
  return spans;
}

}  // namespace

TEST(ChangeScan, SearchesAgreeWithAByteByByteLook) {
  constexpr std::int64_t kSize = 150;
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
  const struct {
    const char* what;
    std::string original;
    std::string modified;
    Spans spans;
  } cases[] = {
      {"identical", "abcdef", "abcdef", {}},
      {"two stretches", "abcdefgh", "aXYdefZh", {{1, 3}, {6, 7}}},
      {"a change at the end joins the growth", "abc", "abXYZ", {{2, 5}}},
      {"zeros in the growth need no writing", "ab", std::string("abc\0\0d\0\0", 8), {{2, 3}, {5, 6}, {7, 8}}},
      {"the growth's last byte is written even when zero", "ab", std::string("ab\0\0", 4), {{3, 4}}},
      {"an empty original", "", "xy", {{0, 2}}},
      {"a shorter modified file is compared over its length", "abcdef", "aXc", {{1, 2}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ScannedSpans(Of(c.original), Of(c.modified)), c.spans) << c.what;
}

// Blocks are as many bytes as the machine's word has bits (32 or 64), and
// a long stretch that needs no writing is leapt over to the next byte that
// does: stretches that end, begin or run across those places must come out
// whole, in both builds.
TEST(ChangeScan, StretchesAcrossBlocksAndLeapsAreWhole) {
  struct Change {
    std::size_t at;
    std::size_t length;
  };
  const struct {
    const char* what;
    std::size_t originalSize;
    std::size_t modifiedSize;
    std::vector<Change> changes;
  } cases[] = {
      {"one byte at each side of every block edge", 300, 300, {{31, 2}, {63, 2}, {95, 2}, {127, 2}, {255, 2}}},
      {"stretches that fill blocks exactly", 256, 256, {{32, 32}, {64, 64}, {192, 64}}},
      {"a stretch over many blocks, ending at the last byte", 1000, 1000, {{100, 900}}},
      {"changes far apart, leapt between", 20000, 20000, {{5, 1}, {4100, 3}, {4103, 1}, {19999, 1}}},
      {"a leap that ends where the growth begins", 5000, 9000, {{10, 1}}},
      {"zeros of the growth leapt over to its last byte", 64, 10000, {{3, 1}}},
      {"the same, the last byte the last of a block", 64, 8192, {{3, 1}}},
      {"data in a long growth of zeros", 100, 12000, {{7000, 5}, {11990, 2}}},
      {"a change in the block where a shorter modified ends", 5000, 4990, {{4980, 3}}},
      {"nothing but growth, from an empty original", 0, 700, {{0, 1}, {650, 10}}},
  };
  for (const auto& c : cases) {
    Bytes original(c.originalSize);
    std::mt19937 random(7);
    for (auto& byte : original) byte = static_cast<std::uint8_t>(random() | 1);
    // Modified holds the original's bytes, zeros past its end, and the
    // changes: bytes made other than they were.
    Bytes modified(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(std::min(c.originalSize, c.modifiedSize)));
    modified.resize(c.modifiedSize, 0);
    for (const Change& change : c.changes) {
      for (std::size_t at = change.at; at < change.at + change.length; ++at) modified[at] ^= 0x5A;
    }
    EXPECT_EQ(ScannedSpans(original, modified), ExpectedSpans(original, modified)) << c.what;
  }
}

// Changes of every density, at random places, in files that grow, shrink
// or keep their size.
TEST(ChangeScan, AgreesWithAByteByByteLookOnScatteredChanges) {
  std::mt19937 random(2016);
  for (const std::size_t spacing : {1, 3, 17, 90, 1500}) {
    for (const long growth : {0L, 333L, -57L}) {
      Bytes original(6000);
      for (auto& byte : original) byte = static_cast<std::uint8_t>(random());
      Bytes modified = original;
      modified.resize(static_cast<std::size_t>(static_cast<long>(original.size()) + growth), 0);
      for (std::size_t at = random() % spacing; at < modified.size(); at += 1 + random() % (2 * spacing)) {
        modified[at] = static_cast<std::uint8_t>(random());
      }
      EXPECT_EQ(ScannedSpans(original, modified), ExpectedSpans(original, modified)) << spacing << " " << growth;
    }
  }
}
