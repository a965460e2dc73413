// pakwright diff --layout disjoint: the smallest IPS patch of records that
// never overlap, checked by applying it with the engine "Patch!" runs and
// against the smallest patch found by trying every such layout. (The
// default layout, over two layers, is tested in layered_diff_test.cpp; the
// cases here that need no layout, refusals and warnings, run it.)

#include "diff/ips_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "diff/patch_check.h"
#include "diff_oracle.h"
#include "refusal.h"

namespace {

using diff_oracle::Layout;
using diff_oracle::Record;

constexpr std::int64_t kEofOffset = 0x454F46;

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Pattern(std::size_t size, std::uint32_t seed = 1) {
  Bytes bytes(size);
  std::mt19937 random(seed);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

std::string Show(const Layout& layout) {
  std::string text;
  for (const Record& record : layout) {
    text += (record.run ? " run " : " plain ") + std::to_string(record.start) + "+" + std::to_string(record.length);
  }
  return text.empty() ? " (none)" : text;
}

// The disjoint diff's patch, which the engine must turn original into
// modified with.
Bytes Diff(const Bytes& original, const Bytes& modified, const IpsLimits& limits = {}, bool keepTail = false) {
  DiffOptions options;
  options.keepTail = keepTail;
  options.layout = DiffLayout::kDisjoint;
  const IpsDiff diff = DiffIps(original, modified, options, limits);
  const auto problem = CheckPatch(original, modified, diff.patch);
  EXPECT_FALSE(problem) << *problem;
  EXPECT_EQ(diff.records, diff_oracle::RecordsOf(diff.patch).size());
  return diff.patch;
}

// Checks the diff's layout against the best one found by trying them all,
// and its size against the smallest of any layout at all.
void ExpectSmallest(const Bytes& original, const Bytes& modified, const IpsLimits& limits, const std::string& what) {
  const Bytes patch = Diff(original, modified, limits, original.size() > modified.size());
  const diff_oracle::Exhaustive found = diff_oracle::Search(original, modified, limits);
  ASSERT_TRUE(found.cheapest && found.best) << what;
  const Layout layout = diff_oracle::RecordsOf(patch);
  EXPECT_EQ(static_cast<std::int64_t>(patch.size()), diff_oracle::SizeOf(*found.cheapest)) << what;
  EXPECT_EQ(layout.size(), found.cheapest->size()) << what;
  EXPECT_EQ(layout, *found.best) << what << "\n  diff:  " << Show(layout) << "\n  best: " << Show(*found.best);
}

IpsLimits Limits(std::int64_t maxLength, std::int64_t forbiddenStart, std::int64_t lastStart) {
  return {maxLength, forbiddenStart, lastStart};
}

}  // namespace

// Each kind of edit, small enough for every layout to be tried.
TEST(DiffIps, EachEditKindGetsTheSmallestPatch) {
  const IpsLimits real;
  const struct {
    const char* what;
    std::string original;
    std::string modified;
  } cases[] = {
      {"one byte", "abcdefgh", "abcXefgh"},
      {"a word", "the cat sat", "the dog sat"},
      {"scattered bytes", "abcdefghijkl", "Abcdefghijk!"},
      {"a fill inside", "abcdefghijkl", "ab\x01\x01\x01\x01\x01\x01\x01\x01kl"},
      {"a fill at the end of a change", "abcdefghijkl", "aXYZ\x07\x07\x07\x07\x07\x07\x07\x07"},
      {"a fill at the start of a change", "abcdefghijkl", "\x07\x07\x07\x07\x07\x07\x07\x07XYZl"},
      {"a fill whose bytes partly stay", "aaaaaaaaaaab", "aaaaaaaaaaaa"},
      {"a run that pays only across a gap", "xbcxefgxijkx", "abcaefgaijka"},
      {"growth", "abc", "abcdefgh"},
      {"growth ending in zeros", "abc", std::string("abcXY\0\0\0\0\0\0\0", 12)},
      {"growth all zeros", "abc", std::string("abc\0\0\0\0\0", 8)},
      {"growth with zeros between", "ab", std::string("abX\0\0\0\0\0\0\0\0Y", 12)},
      {"empty original", "", "hello"},
      {"empty original, zeros", "", std::string("\0\0\0\0", 4)},
      {"identical", "abcdef", "abcdef"},
      {"both empty", "", ""},
  };
  for (const auto& c : cases) ExpectSmallest(Of(c.original), Of(c.modified), real, c.what);
}

// Between two changed bytes, a plain record bridges up to five unchanged
// bytes (they cost what a new header costs, and one record beats two); six
// or more are cheaper to leave out.
TEST(DiffIps, RecordsMergeAcrossGapsUpToFiveBytes) {
  for (std::size_t gap = 1; gap <= 8; ++gap) {
    const Bytes original = Pattern(gap + 4);
    Bytes modified = original;
    modified[1] ^= 0xFF;
    modified[2 + gap] ^= 0xFF;
    const Bytes patch = Diff(original, modified);
    EXPECT_EQ(diff_oracle::RecordsOf(patch).size(), gap <= 5 ? 1u : 2u) << gap;
    ExpectSmallest(original, modified, {}, "gap of " + std::to_string(gap));
  }
}

// Four equal bytes make a run where a run pays (here: six bytes that stay
// on either side, so that they stay in one group with the stretches
// around them), wherever they stand among the group's bytes.
TEST(DiffIps, FourEqualBytesAnywhereInAGroupMakeARun) {
  for (std::int64_t before = 1; before <= 10; ++before) {
    Bytes original = Pattern(60);
    for (auto& byte : original) byte &= 0x7F;
    Bytes modified = original;
    const std::int64_t run = 2 + before + 6;
    for (std::int64_t i = 2; i < 2 + before; ++i) modified[static_cast<std::size_t>(i)] ^= 0xFF;
    for (std::int64_t i = run; i < run + 4; ++i) modified[static_cast<std::size_t>(i)] = 0xEE;
    modified[static_cast<std::size_t>(run + 10)] ^= 0xFF;
    EXPECT_EQ(diff_oracle::RecordsOf(Diff(original, modified)),
              (Layout{{2, before, false}, {run, 4, true}, {run + 10, 1, false}}))
        << before;
  }
}

// Runs, splits at the record length, and both start rules, with limits
// shrunk so that every layout can still be tried.
TEST(DiffIps, RecordEdgesWithSmallLimits) {
  const struct {
    const char* what;
    std::string original;
    std::string modified;
    IpsLimits limits;
  } cases[] = {
      {"a change longer than a record", "abcdefghijkl", "ABCDEFGHIJKl", Limits(4, 100, 1000)},
      {"a run longer than a record", "abcdefghijkl", "aZZZZZZZZZZl", Limits(4, 100, 1000)},
      {"a run one longer than a record", "abcdefghijkl", "aZZZZZfghijk", Limits(4, 100, 1000)},
      {"a run at a record's end", "abcdefghijkl", "aBCZZZZZZhij", Limits(5, 100, 1000)},
      {"a run across a record edge", "abcdefghijkl", "aBCDZZZZZZZl", Limits(4, 100, 1000)},
      {"the forbidden offset", "abcdefghijkl", "abcdeFghijkl", Limits(65535, 5, 1000)},
      {"the byte before it", "abcdefghijkl", "abcdEfghijkl", Limits(65535, 5, 1000)},
      {"both", "abcdefghijkl", "abcdEFghijkl", Limits(65535, 5, 1000)},
      {"a change running over it", "abcdefghijkl", "abcDEFGhijkl", Limits(65535, 5, 1000)},
      {"a run starting on it", "abcdefghijkl", "abcdeZZZZZZl", Limits(65535, 5, 1000)},
      {"a change before it, a gap, then it", "abcdefghijkl", "aBcdeFghijkl", Limits(65535, 5, 1000)},
      {"a gap of six before it is bridged", "abcdefghijkl", "aBcdefghIjkl", Limits(65535, 8, 1000)},
      {"a change at the forbidden offset that must join the one before", "abcdefghijkl", "abcdEFghijkl",
       Limits(2, 5, 1000)},
      {"changes past the last start", "abcdefghijkl", "abcdefghiJKl", Limits(65535, 100, 7)},
      {"a run back to the last start", "abcdeeeeefgh", "abcdeeeeeegh", Limits(65535, 100, 4)},
      {"growth past the last start", "abc", "abcdefghij", Limits(4, 100, 6)},
  };
  for (const auto& c : cases) ExpectSmallest(Of(c.original), Of(c.modified), c.limits, c.what);
}

// Random small files over a small alphabet, so that runs and gaps of every
// kind turn up, under random limits: every layout tried.
TEST(DiffIps, RandomSmallFilesMatchTheExhaustiveSearch) {
  std::mt19937 random(2016);
  for (int round = 0; round < 1500; ++round) {
    const std::size_t size = random() % 10;
    const std::size_t originalSize = round % 5 == 0 ? random() % (size + 3) : size - random() % (size / 2 + 1);
    const unsigned alphabet = 2 + random() % 3;
    Bytes original(originalSize), modified(size);
    for (auto& byte : original) byte = static_cast<std::uint8_t>(random() % alphabet);
    for (std::size_t i = 0; i < size; ++i) {
      modified[i] = i < originalSize && random() % 3 == 0 ? original[i] : static_cast<std::uint8_t>(random() % alphabet);
    }
    IpsLimits limits = Limits(2 + random() % 5, 1 + random() % 10, 65535);
    if (random() % 4 == 0) limits.lastStart = limits.forbiddenStart + 1 + random() % 6;
    if (random() % 4 == 0) limits.forbiddenStart = kEofOffset;
    if (static_cast<std::int64_t>(size) > limits.Reach()) continue;
    ExpectSmallest(original, modified, limits, "round " + std::to_string(round));
    if (HasFailure()) return;
  }
}

// Longer files with long fills, long changes and gaps of every width,
// against the best layout built boundary by boundary, with a record length
// small enough to be reached many times over.
TEST(DiffIps, RandomLongerFilesMatchTheReference) {
  std::mt19937 random(1993);
  for (int round = 0; round < 400; ++round) {
    const std::size_t size = 50 + random() % 400;
    Bytes original = Pattern(size, static_cast<std::uint32_t>(round));
    for (auto& byte : original) byte %= 3;
    Bytes modified = original;
    for (std::size_t at = 0; at < size;) {
      const std::size_t length = 1 + random() % (random() % 4 == 0 ? 60 : 8);
      const unsigned kind = random() % 5;
      const auto value = static_cast<std::uint8_t>(random() % 4);
      for (std::size_t i = at; i < std::min(size, at + length); ++i) {
        if (kind == 0) modified[i] = value;                                      // a fill
        if (kind == 1) modified[i] = static_cast<std::uint8_t>(random() % 4);    // random bytes
        if (kind == 2 && random() % 3 == 0) modified[i] = 0;                     // scattered bytes
      }
      at += length;
    }
    const std::size_t cut = random() % 4;
    if (cut == 1) original.resize(size - random() % (size / 2));         // growth
    if (cut == 2) modified.resize(size - random() % (size / 2));         // kept tail
    if (cut == 3) modified.insert(modified.end(), random() % 30, 0);     // growth by zeros
    if (cut == 3 && random() % 2 == 0) modified.push_back(1);
    IpsLimits limits = Limits(2 + random() % 40, 1 + random() % size, 65535);
    if (random() % 3 == 0) limits.lastStart = limits.forbiddenStart + 1 + random() % size;
    if (static_cast<std::int64_t>(modified.size()) > limits.Reach()) continue;

    const Bytes patch = Diff(original, modified, limits, original.size() > modified.size());
    const Layout expected = diff_oracle::Reference(original, modified, limits);
    const Layout layout = diff_oracle::RecordsOf(patch);
    ASSERT_EQ(layout, expected) << "round " << round << "\n  diff:     " << Show(layout)
                                << "\n  expected: " << Show(expected);
  }
}

// Runs reaching back a whole record length, whose window's start passes
// the forbidden offset: it must skip it, and the weight may stay level for
// a boundary, which a later run's start must follow to its end.
TEST(DiffIps, RunsReachingBackAWindowAroundTheForbiddenOffset) {
  const auto digits = [](const std::string& text) {
    Bytes bytes;
    for (const char digit : text) bytes.push_back(static_cast<std::uint8_t>(digit - '0'));
    return bytes;
  };
  const struct {
    const char* original;
    const char* modified;
    IpsLimits limits;
    Layout expected;
  } cases[] = {
      {"11100110000101101001110111111111", "00020000000000000020000000000000", Limits(6, 20, 65535),
       {{0, 4, false}, {5, 2, false}, {11, 6, true}, {18, 3, false}, {21, 6, true}, {27, 5, true}}},
      {"01111111111101100011111", "00000200000020220000000", Limits(4, 8, 65535),
       {{1, 4, true}, {5, 4, false}, {9, 4, false}, {13, 3, false}, {18, 4, true}, {22, 1, false}}},
      {"1001011110110100101111", "0002002000000002000000", Limits(4, 18, 65535),
       {{0, 4, false}, {5, 4, false}, {10, 4, true}, {15, 4, false}, {19, 3, false}}},
  };
  for (const auto& c : cases) {
    const Bytes original = digits(c.original), modified = digits(c.modified);
    const Layout layout = diff_oracle::RecordsOf(Diff(original, modified, c.limits));
    EXPECT_EQ(layout, diff_oracle::Reference(original, modified, c.limits)) << c.modified;
    EXPECT_EQ(layout, c.expected) << c.modified << ":" << Show(layout);
  }
}

// Long stretches of one value with a few bytes changed in them and a few
// that stay, under small record lengths: runs reaching back whole windows,
// level stretches and the forbidden offset inside them.
TEST(DiffIps, RandomFlatsWithHolesMatchTheReference) {
  std::mt19937 random(21);
  for (int round = 0; round < 20000; ++round) {
    const std::size_t size = 8 + random() % 30;
    Bytes original(size), modified(size, 0);
    for (auto& byte : original) byte = random() % 3 ? 1 : 0;
    for (auto& byte : modified) byte = random() % 8 == 0 ? 2 : 0;
    const IpsLimits limits = Limits(2 + random() % 6, 1 + random() % size, 65535);
    const Layout layout = diff_oracle::RecordsOf(Diff(original, modified, limits));
    const Layout expected = diff_oracle::Reference(original, modified, limits);
    ASSERT_EQ(layout, expected) << "round " << round << "\n  diff:     " << Show(layout)
                                << "\n  expected: " << Show(expected);
  }
}

// The record length of the real format: 65,535 bytes make one record,
// 65,536 two, cut at 65,535 from the start.
TEST(DiffIps, StretchesAtTheRecordLength) {
  const struct {
    const char* what;
    std::size_t length;
    bool fill;
    Layout expected;
  } cases[] = {
      {"65,535 changed bytes", 65535, false, {{100, 65535, false}}},
      {"65,536 changed bytes", 65536, false, {{100, 65535, false}, {65635, 1, false}}},
      {"a fill of 65,535", 65535, true, {{100, 65535, true}}},
      {"a fill of 65,536: a run, then one plain byte", 65536, true, {{100, 65535, true}, {65635, 1, false}}},
      {"a fill of 65,538: three plain bytes cost a run's 8", 65538, true, {{100, 65535, true}, {65635, 3, false}}},
      {"a fill of 65,539: two runs", 65539, true, {{100, 65535, true}, {65635, 4, true}}},
      {"a fill of three records and a bit", 3 * 65535 + 9, true,
       {{100, 65535, true}, {65635, 65535, true}, {131170, 65535, true}, {196705, 9, true}}},
  };
  for (const auto& c : cases) {
    Bytes original = Pattern(c.length + 300);
    for (auto& byte : original) byte &= 0x7F;  // never the fill's value
    Bytes modified = original;
    for (std::size_t i = 100; i < 100 + c.length; ++i) modified[i] = c.fill ? 0xEE : ~original[i];
    // Bytes that happen to stay the same inside the change would split it.
    for (std::size_t i = 100; i < 100 + c.length; ++i) ASSERT_NE(modified[i], original[i]);
    EXPECT_EQ(diff_oracle::RecordsOf(Diff(original, modified)), c.expected) << c.what;
  }
}

// A record can never start at 0x454F46: it would read as the end marker.
TEST(DiffIps, NoRecordStartsAtTheEofOffset) {
  const Bytes original = Pattern(kEofOffset + 200);
  const struct {
    const char* what;
    std::vector<std::int64_t> changed;
    Layout expected;
  } cases[] = {
      {"a change at 0x454F46 starts a byte early", {kEofOffset}, {{kEofOffset - 1, 2, false}}},
      {"a change at 0x454F45 is left as it is", {kEofOffset - 1}, {{kEofOffset - 1, 1, false}}},
      {"both in one record", {kEofOffset - 1, kEofOffset}, {{kEofOffset - 1, 2, false}}},
      {"a record ending at 0x454F45 takes 0x454F46 along",
       {kEofOffset - 9, kEofOffset - 5, kEofOffset - 1, kEofOffset},
       {{kEofOffset - 9, 10, false}}},
      {"a change after it", {kEofOffset + 1}, {{kEofOffset + 1, 1, false}}},
      {"a gap of six before it is bridged", {kEofOffset - 7, kEofOffset}, {{kEofOffset - 7, 8, false}}},
      {"0x454F46 and a gap of seven", {kEofOffset, kEofOffset + 8}, {{kEofOffset - 1, 2, false}, {kEofOffset + 8, 1, false}}},
  };
  for (const auto& c : cases) {
    Bytes modified = original;
    for (const std::int64_t at : c.changed) modified[static_cast<std::size_t>(at)] ^= 0x5A;
    EXPECT_EQ(diff_oracle::RecordsOf(Diff(original, modified)), c.expected) << c.what;
  }
  // Near 0x454F46 the problem is the small one around it, shifted: the
  // same layout as trying every layout on a 10-byte window gives.
  std::mt19937 random(454);
  for (int round = 0; round < 60; ++round) {
    constexpr std::int64_t kWindow = 10;
    const std::int64_t base = kEofOffset - 1 - static_cast<std::int64_t>(random() % 8);
    Bytes modified = original;
    Bytes windowOriginal(original.begin() + base, original.begin() + base + kWindow);
    Bytes windowModified = windowOriginal;
    // The bytes around the window stay, and differ from its edge bytes'
    // new values, so no record reaches out of it.
    for (std::int64_t i = 1; i + 1 < kWindow; ++i) {
      if (random() % 2) windowModified[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(random() % 2 ? 0x33 : ~windowOriginal[static_cast<std::size_t>(i)]);
    }
    std::copy(windowModified.begin(), windowModified.end(), modified.begin() + base);
    Layout layout = diff_oracle::RecordsOf(Diff(original, modified));
    for (Record& record : layout) record.start -= base;
    const diff_oracle::Exhaustive found =
        diff_oracle::Search(windowOriginal, windowModified, Limits(65535, kEofOffset - base, 0xFFFFFF));
    EXPECT_EQ(layout, *found.best) << "round " << round << ": " << Show(layout) << " against" << Show(*found.best);
  }
}

TEST(DiffIps, GrowthWritesItsLastByteAndNoZerosBeforeIt) {
  const Bytes original = Of("header");
  Bytes modified = original;
  modified.resize(5000);
  modified[10] = 'x';
  EXPECT_EQ(diff_oracle::RecordsOf(Diff(original, modified)), (Layout{{10, 1, false}, {4999, 1, false}}));
  // Zeros up to the end come with the file's growth; only the last byte
  // is written, to set the length.
  modified[10] = 0;
  EXPECT_EQ(diff_oracle::RecordsOf(Diff(original, modified)), (Layout{{4999, 1, false}}));
}

TEST(DiffIps, IdenticalFilesGiveTheEmptyPatchAndAWarning) {
  for (const Bytes& bytes : {Bytes{}, Of("same"), Pattern(100000)}) {
    const IpsDiff diff = DiffIps(bytes, bytes, {});
    EXPECT_EQ(diff.patch, Of("PATCHEOF"));
    EXPECT_EQ(diff.records, 0u);
    ASSERT_EQ(diff.warnings.size(), 1u);
    EXPECT_EQ(diff.warnings[0], "ORIGINAL and MODIFIED are identical: the patch is empty");
  }
}

TEST(DiffIps, AShorterModifiedFileIsRefusedUnlessItsTailMayStay) {
  DiffOptions options;
  options.originalName = "game.bin";
  options.modifiedName = "fixed.bin";
  try {
    DiffIps(Of("abcdefgh"), Of("abXd"), options);
    FAIL() << "refused";
  } catch (const Refusal& refusal) {
    EXPECT_EQ(std::string(refusal.what()),
              "fixed.bin (4 bytes) is shorter than game.bin (8 bytes): an IPS patch cannot shorten a file and the "
              "patch program never truncates one; --keep-tail writes the patch anyway, and the patched file then "
              "keeps the last 4 bytes of game.bin");
  }
  options.keepTail = true;
  const IpsDiff diff = DiffIps(Of("abcdefgh"), Of("abXd"), options);
  EXPECT_EQ(diff_oracle::RecordsOf(diff.patch), (Layout{{2, 1, false}}));
  ASSERT_EQ(diff.warnings.size(), 1u);
  EXPECT_EQ(diff.warnings[0], "the patched file keeps the last 4 bytes of game.bin: it stays 8 bytes long, where "
                              "fixed.bin has 4 bytes");
  EXPECT_FALSE(CheckPatch(Of("abcdefgh"), Of("abXd"), diff.patch));

  const IpsDiff prefix = DiffIps(Of("abcdefgh"), Of("abcd"), options);
  EXPECT_EQ(prefix.patch, Of("PATCHEOF"));
  ASSERT_EQ(prefix.warnings.size(), 2u);
  EXPECT_EQ(prefix.warnings[1], "fixed.bin is how game.bin begins already: the patch is empty");
}

// An IPS record starts at 0xFFFFFF at the latest and writes 65,535 bytes at
// most: the last byte a patch reaches is 0x100FFFD.
TEST(DiffIps, ChangesPastTheLastReachableOffsetAreRefused) {
  constexpr std::size_t kReach = 0xFFFFFF + 65535;
  const Bytes original(kReach + 10, 0);
  Bytes modified = original;
  modified[kReach - 1] = 1;
  EXPECT_EQ(diff_oracle::RecordsOf(Diff(original, modified)), (Layout{{0xFFFFFF, 65535, false}}))
      << "the last reachable byte is written from the last offset a record can start at";
  modified[kReach + 3] = 1;
  DiffOptions options;
  options.modifiedName = "big.bin";
  try {
    DiffIps(original, modified, options);
    FAIL() << "refused";
  } catch (const Refusal& refusal) {
    EXPECT_EQ(std::string(refusal.what()),
              "the patch would have to write offset 16842753 (0x1010001) of big.bin, which no IPS record reaches: "
              "records start at offset 16777215 (0xFFFFFF) at the latest and write 65535 bytes at most, up to offset "
              "16842749 (0x100FFFD)");
  }
  // Growth to past the reach needs its last byte written, which cannot be.
  const Bytes grown(kReach + 1, 0);
  EXPECT_THROW(DiffIps(Bytes(10, 0), grown, {}), Refusal);
  EXPECT_NO_THROW(DiffIps(Bytes(10, 0), Bytes(kReach, 0), {}));
}

// A group tens of thousands of bytes long under short records: the search
// keeps only its last steps in full, and must still trace the best layout
// back from the end.
TEST(DiffIps, LongGroupsUnderShortRecordsMatchTheReference) {
  std::mt19937 random(77);
  for (int round = 0; round < 6; ++round) {
    const std::size_t size = 30000 + random() % 10000;
    Bytes original = Pattern(size, static_cast<std::uint32_t>(round));
    for (auto& byte : original) byte %= 3;
    Bytes modified = original;
    // Changes close enough together that the file is one group: single
    // bytes, short fills and stretches of new data.
    for (std::size_t at = 0; at < size; at += 1 + random() % 4) {
      const std::size_t length = random() % 3 == 0 ? 1 + random() % 12 : 1;
      const auto value = static_cast<std::uint8_t>(3 + random() % 2);
      for (std::size_t i = at; i < std::min(size, at + length); ++i) {
        modified[i] = random() % 2 ? value : static_cast<std::uint8_t>(3 + random() % 3);
      }
      at += length;
    }
    const IpsLimits limits = Limits(3 + random() % 30, 1 + random() % size, 65535);
    const Layout layout = diff_oracle::RecordsOf(Diff(original, modified, limits));
    ASSERT_EQ(layout, diff_oracle::Reference(original, modified, limits)) << "round " << round;
  }
}

// A group of more stretches than the diff holds at once (every other byte
// of 2.2 MB changed) is scanned again when it is solved: the patch is the
// smallest, records of 65,535 bytes from one changed byte to the next but
// one record length on.
TEST(DiffIps, AGroupOfMillionsOfStretchesIsSolvedWhole) {
  constexpr std::size_t kChanged = 1100000;
  const Bytes original(2 * kChanged, 0);
  Bytes modified = original;
  for (std::size_t i = 0; i < kChanged; ++i) modified[2 * i] = 1;
  const IpsDiff diff = DiffIps(original, modified, {});
  EXPECT_FALSE(CheckPatch(original, modified, diff.patch));
  // Each record writes 65,535 bytes, starting 65,536 after the one before;
  // the last ends at the last changed byte.
  const std::size_t records = (2 * kChanged + 65535) / 65536;
  EXPECT_EQ(diff.records, records);
  EXPECT_EQ(diff.patch.size(), 8 + 5 * records + (2 * kChanged - 1) - (records - 1));
}
