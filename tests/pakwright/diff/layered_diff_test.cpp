// pakwright diff's default layout: base run records laid under the others,
// checked by applying the patch with the engine "Patch!" runs and against
// the smallest two-layer patch found by trying every layout, or by a slow
// search that keeps every state.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "diff/ips_diff.h"
#include "diff/layered_records.h"
#include "diff/patch_check.h"
#include "diff_oracle.h"
#include "ips/overwritten_bytes.h"
#include "layered_oracle.h"
#include "patch/ips_walk.h"
#include "whole_change.h"

namespace {

using layered_oracle::Cost;

constexpr std::int64_t kEofOffset = 0x454F46;

IpsLimits Limits(std::int64_t maxLength, std::int64_t forbiddenStart, std::int64_t lastStart) {
  return {maxLength, forbiddenStart, lastStart};
}

// The limits, and in every third round the same with records as long as
// the file: where no record can be too long, the diff's search without the
// record length always finds its records (the reference search takes
// longer the longer the records, so not in every round nor for the longer
// files).
std::vector<IpsLimits> BothLengths(const IpsLimits& limits, const Bytes& modified, int round) {
  if (round % 3 != 0 || modified.size() > 64) return {limits};
  return {limits, Limits(static_cast<std::int64_t>(modified.size()) + 1, limits.forbiddenStart, limits.lastStart)};
}

std::string Show(const Bytes& patch) {
  std::string text;
  for (const IpsRecord& r : WalkIps(patch).records) {
    text += r.size > 0 ? " plain " : " run ";
    text += std::to_string(r.offset) + "+" + std::to_string(r.size > 0 ? r.size : r.runLength);
  }
  return text.empty() ? " (none)" : text;
}

// Whether the records lie in two layers: those that later ones write over
// are run records apart from one another, written before every record over
// them, and written over by nothing but records no later one writes over.
::testing::AssertionResult TwoLayers(const Bytes& patch) {
  const std::vector<IpsRecord> records = WalkIps(patch).records;
  const auto span = [&](std::size_t i) {
    const std::int64_t start = records[i].offset;
    return std::pair{start, start + (records[i].size > 0 ? records[i].size : records[i].runLength)};
  };
  const auto meet = [&](std::size_t i, std::size_t j) {
    return span(i).first < span(j).second && span(j).first < span(i).second;
  };
  std::vector<bool> under(records.size()), over(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    for (std::size_t j = i + 1; j < records.size(); ++j) {
      if (meet(i, j)) under[i] = over[j] = true;
    }
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (under[i] && over[i]) return ::testing::AssertionFailure() << "record " << i + 1 << " lies in a third layer";
    if (under[i] && records[i].size != 0) return ::testing::AssertionFailure() << "record " << i + 1 << " under others is not a run";
  }
  return ::testing::AssertionSuccess();
}

// The layered diff's patch, which the engine must turn original into
// modified with, in two layers.
IpsDiff Layered(const Bytes& original, const Bytes& modified, const IpsLimits& limits = {}) {
  DiffOptions options;
  options.keepTail = original.size() > modified.size();
  const IpsDiff diff = DiffIps(original, modified, options, limits);
  const auto problem = CheckPatch(original, modified, diff.patch);
  EXPECT_FALSE(problem) << *problem;
  EXPECT_TRUE(TwoLayers(diff.patch));
  const IpsWalk walk = WalkIps(diff.patch);
  EXPECT_EQ(diff.records, walk.records.size());
  EXPECT_EQ(diff.overwritten, OverwrittenBytes(walk.records));
  return diff;
}

Bytes Disjoint(const Bytes& original, const Bytes& modified, const IpsLimits& limits = {}) {
  DiffOptions options;
  options.keepTail = original.size() > modified.size();
  options.layout = DiffLayout::kDisjoint;
  return DiffIps(original, modified, options, limits).patch;
}

Cost CostOf(const IpsDiff& diff) {
  return {static_cast<std::int64_t>(diff.patch.size()), static_cast<std::int64_t>(diff.records),
          static_cast<std::int64_t>(diff.overwritten)};
}

std::string Text(const Cost& cost) {
  return std::to_string(cost.size) + " bytes, " + std::to_string(cost.records) + " records, " +
         std::to_string(cost.overlap) + " written twice";
}

// The layered diff's patch is as small, of as few records and bytes written
// twice, as the slow search that keeps every state finds; never larger than
// the disjoint patch, and that patch where it writes no byte twice. Under
// the limits, and in the rounds BothLengths picks with records as long as
// the file too.
void ExpectTheReferenceOptimum(const Bytes& original, const Bytes& modified, const IpsLimits& given, int round) {
  for (const IpsLimits& limits : BothLengths(given, modified, round)) {
    const IpsDiff diff = Layered(original, modified, limits);
    const Cost expected = layered_oracle::Reference(original, modified, limits);
    ASSERT_EQ(CostOf(diff), expected) << "round " << round << ": " << Text(CostOf(diff)) << " against "
                                      << Text(expected) << "\n " << Show(diff.patch);
    const Bytes disjoint = Disjoint(original, modified, limits);
    ASSERT_LE(diff.patch.size(), disjoint.size()) << "round " << round;
    if (diff.overwritten == 0) {
      ASSERT_EQ(diff.patch, disjoint) << "round " << round;
    }
  }
}

// Small random files over a small alphabet, ORIGINAL and MODIFIED sharing
// some bytes, either longer.
void RandomPair(std::mt19937& random, std::size_t size, unsigned alphabet, Bytes& original, Bytes& modified) {
  const std::size_t originalSize = random() % 5 == 0 ? random() % (size + 3) : size - random() % (size / 2 + 1);
  original.assign(originalSize, 0);
  modified.assign(size, 0);
  for (auto& byte : original) byte = static_cast<std::uint8_t>(random() % alphabet);
  for (std::size_t i = 0; i < size; ++i) {
    modified[i] = i < originalSize && random() % 3 == 0 ? original[i] : static_cast<std::uint8_t>(random() % alphabet);
  }
}

IpsLimits RandomLimits(std::mt19937& random, std::int64_t size, std::int64_t longest) {
  IpsLimits limits = Limits(2 + random() % (longest - 1), 1 + random() % (size + 2), 65535);
  if (random() % 4 == 0) limits.lastStart = limits.forbiddenStart + 1 + random() % 6;
  if (random() % 4 == 0) limits.forbiddenStart = kEofOffset;
  return limits;
}

// The layered search passing long stretches in one step finds what it
// finds going byte by byte, to the record; returns whether it traced base
// runs back.
bool PassedAsStepped(const Bytes& original, const Bytes& modified, int round) {
  const WholeChange change(original, modified);
  EXPECT_GE(change.first, 0);
  if (change.first < 0) return false;
  std::vector<DiffRecord> passed, stepped;
  LayeredRecords fast(original, modified, {}, change.places);
  LayeredRecords slow(original, modified, {}, change.places, false);
  const bool overlaps = fast.Solve(change.first, change.end, passed);
  EXPECT_EQ(slow.Solve(change.first, change.end, stepped), overlaps) << "round " << round;
  EXPECT_EQ(fast.Size(), slow.Size()) << "round " << round;
  EXPECT_EQ(fast.Records(), slow.Records()) << "round " << round;
  EXPECT_EQ(fast.Overlap(), slow.Overlap()) << "round " << round;
  EXPECT_EQ(passed.size(), stepped.size()) << "round " << round;
  if (passed.size() != stepped.size()) return overlaps;
  for (std::size_t i = 0; i < passed.size(); ++i) {
    EXPECT_TRUE(passed[i].start == stepped[i].start && passed[i].length == stepped[i].length &&
                passed[i].run == stepped[i].run && passed[i].value == stepped[i].value)
        << "round " << round << " record " << i;
  }
  // And the diff as a whole, which searches without the record length
  // first, gives a patch as small, in two layers.
  const IpsDiff diff = Layered(original, modified);
  EXPECT_EQ(CostOf(diff), (Cost{fast.Size() + 8, fast.Records(), fast.Overlap()})) << "round " << round;
  EXPECT_LE(diff.patch.size(), Disjoint(original, modified).size());
  return overlaps;
}

}  // namespace

// Every layout of base runs and records over them tried on files of a few
// bytes: the diff finds one as small, of as few records and as few bytes
// written twice.
TEST(LayeredDiff, TinyFilesMatchTheExhaustiveSearch) {
  std::mt19937 random(2026);
  for (int round = 0; round < 600; ++round) {
    Bytes original, modified;
    RandomPair(random, random() % 8, 2 + random() % 2, original, modified);
    const IpsLimits limits = RandomLimits(random, static_cast<std::int64_t>(modified.size()), 4);
    if (static_cast<std::int64_t>(modified.size()) > limits.Reach()) continue;
    const layered_oracle::Exhaustive search(original, modified, limits);
    ASSERT_TRUE(search.best);
    const Cost cost = CostOf(Layered(original, modified, limits));
    ASSERT_EQ(cost, *search.best) << "round " << round << ": " << Text(cost) << " against " << Text(*search.best);
    ASSERT_EQ(layered_oracle::Reference(original, modified, limits), *search.best) << "round " << round;
  }
}

// Files of a few hundred bytes made as patch makers' edits make them:
// stretches cleared to one value with a few bytes that stay, sparse data
// written over other data, fills with holes, growth padded with zeros;
// under short records and both start rules, against the search that keeps
// every state. Never larger than the disjoint layout, and the same patch
// where nothing is written twice.
TEST(LayeredDiff, EditedFilesMatchTheReference) {
  std::mt19937 random(1984);
  for (int round = 0; round < 400; ++round) {
    const std::size_t size = 20 + random() % 110;
    Bytes original(size);
    for (auto& byte : original) byte = static_cast<std::uint8_t>(random() % 4);
    Bytes modified = original;
    for (std::size_t at = 0; at < size;) {
      const std::size_t length = 1 + random() % (random() % 3 == 0 ? 40 : 8);
      const unsigned kind = random() % 6;
      const auto value = static_cast<std::uint8_t>(random() % 3);
      for (std::size_t i = at; i < std::min(size, at + length); ++i) {
        if (kind == 0) modified[i] = value;                                                 // a fill
        if (kind == 1) modified[i] = random() % 6 ? value : original[i];                    // cleared, some stay
        if (kind == 2) modified[i] = random() % 5 ? value : static_cast<std::uint8_t>(3);   // sparse data
        if (kind == 3) modified[i] = static_cast<std::uint8_t>(random() % 4);              // new data
      }
      at += length;
    }
    const std::size_t cut = random() % 4;
    if (cut == 1) original.resize(size - random() % (size / 2));      // growth
    if (cut == 2) modified.resize(size - random() % (size / 2));      // kept tail
    if (cut == 3) modified.insert(modified.end(), random() % 30, 0);  // growth by zeros
    if (cut == 3 && random() % 2 == 0) modified.push_back(1);
    const IpsLimits limits = RandomLimits(random, static_cast<std::int64_t>(modified.size()), 12);
    if (static_cast<std::int64_t>(modified.size()) > limits.Reach()) continue;

    ExpectTheReferenceOptimum(original, modified, limits, round);

    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Changes a few bytes apart over varied data, where a value's stretches of
// one to seven bytes keep coming back: base runs open at nearly every byte
// and fall asleep at once, and most go for good soon after, once a record
// over no base beats them by a reopening.
TEST(LayeredDiff, DenseChangesOverVariedDataMatchTheReference) {
  std::mt19937 random(2027);
  for (int round = 0; round < 100; ++round) {
    const std::size_t size = 30 + random() % 30;
    Bytes original(size), modified(size);
    const auto cleared = static_cast<std::uint8_t>(random() % 2 == 0 ? 0xFF : 0);
    for (std::size_t at = 0; at < size;) {
      const std::size_t stretch = 1 + random() % 7;
      for (std::size_t i = at; i < std::min(size, at + stretch); ++i) modified[i] = cleared;
      at += stretch;
      const std::size_t others = 1 + random() % 3;
      for (std::size_t i = at; i < std::min(size, at + others); ++i) modified[i] = static_cast<std::uint8_t>(1 + random() % 12);
      at += others;
    }
    for (std::size_t i = 0; i < size; ++i) original[i] = static_cast<std::uint8_t>(modified[i] ^ (random() % 8 == 0 ? 0 : 0x40));
    const IpsLimits limits = RandomLimits(random, static_cast<std::int64_t>(size), 24);
    if (static_cast<std::int64_t>(modified.size()) > limits.Reach()) continue;

    ExpectTheReferenceOptimum(original, modified, limits, round);

    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Changes 5 to 10 bytes apart over text without doubled letters, from an
// alphabet of three, zeros among them, some over a cleared stretch of
// zeros: a base run of a changed
// value opens only where the stretches left as they were (or cleared)
// before its value comes back do not already make writing it on its own
// smaller.
TEST(LayeredDiff, ChangesFarApartOverTextMatchTheReference) {
  std::mt19937 random(2612);
  for (int round = 0; round < 40; ++round) {
    const std::size_t size = 40 + random() % 16;
    Bytes original(size);
    for (std::size_t i = 0; i < size; ++i) {
      do {
        original[i] = static_cast<std::uint8_t>('a' + random() % 12);
      } while (i > 0 && original[i] == original[i - 1]);
    }
    Bytes modified = original;
    if (random() % 2 == 0) {
      const std::size_t from = random() % size;
      for (std::size_t i = from; i < std::min(size, from + 8 + random() % 16); ++i) modified[i] = 0;
    }
    for (std::size_t at = random() % 4; at < size; at += 5 + random() % 6) {
      modified[at] = static_cast<std::uint8_t>(random() % 3);
    }
    const IpsLimits limits = RandomLimits(random, static_cast<std::int64_t>(size), 24);
    if (static_cast<std::int64_t>(modified.size()) > limits.Reach()) continue;

    ExpectTheReferenceOptimum(original, modified, limits, round);

    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Every byte changed, a small alphabet, the value on the "EOF" offset
// coming back often within a record length of it: a base run of that value
// opens at each of them, and those beaten by a later one of their value
// top record for top record go.
TEST(LayeredDiff, DenseChangesAroundTheEofOffsetMatchTheReference) {
  std::mt19937 random(0x454F47);
  for (int round = 0; round < 150; ++round) {
    const std::size_t size = 24 + random() % 40;
    const unsigned alphabet = 3 + random() % 6;
    Bytes original(size), modified(size);
    for (std::size_t i = 0; i < size; ++i) {
      modified[i] = static_cast<std::uint8_t>(random() % alphabet);
      original[i] = static_cast<std::uint8_t>(modified[i] + 1 + random() % 3);
    }
    const IpsLimits limits = Limits(4 + random() % 14, static_cast<std::int64_t>(4 + random() % (size - 8)), 65535);
    // Some stretches of the value on "EOF" long enough for a run record on
    // top, most of them too short.
    const std::uint8_t eofValue = modified[static_cast<std::size_t>(limits.forbiddenStart)];
    for (int k = 0; k < 3; ++k) {
      const std::size_t at = random() % size;
      for (std::size_t i = at; i < std::min(size, at + random() % 5); ++i) modified[i] = eofValue;
    }
    for (std::size_t i = 0; i < size; ++i) {
      if (original[i] == modified[i]) ++original[i];
    }

    ExpectTheReferenceOptimum(original, modified, limits, round);

    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The README's example: 1,000 bytes cleared to zero but for 10 others are
// one run under the 1,000 bytes and ten records of one byte on it; apart,
// the zeros between the others take a run each.
TEST(LayeredDiff, AClearedStretchWithTenOthersIsOneRunAndTenRecords) {
  Bytes original(3000);
  for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<std::uint8_t>(1 + i % 251);
  Bytes modified = original;
  std::fill(modified.begin() + 1000, modified.begin() + 2000, 0);
  const std::int64_t others[] = {1017, 1100, 1234, 1301, 1459, 1500, 1678, 1712, 1850, 1990};
  for (const std::int64_t at : others) modified[static_cast<std::size_t>(at)] = 0xAA;
  const IpsDiff diff = Layered(original, modified);
  std::vector<IpsRecord> expected = {{1000, 0, 1000, 0}};
  for (const std::int64_t at : others) expected.push_back({static_cast<std::uint32_t>(at), 1, 0, 0});
  const std::vector<IpsRecord> records = WalkIps(diff.patch).records;
  ASSERT_EQ(records.size(), expected.size()) << Show(diff.patch);
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].offset, expected[i].offset) << i;
    EXPECT_EQ(records[i].size, expected[i].size) << i;
    EXPECT_EQ(records[i].runLength, expected[i].runLength) << i;
  }
  EXPECT_EQ(diff.patch.size(), 8u + 8 + 10 * 6);
  EXPECT_EQ(diff.overwritten, 10u);
  EXPECT_EQ(Disjoint(original, modified).size(), 156u);
}

// Long stretches of equal bytes are passed in one step where the search's
// state repeats itself: the same records as going byte by byte, under the
// real record length, with base runs cut at 65,535 bytes and under top
// records that go on past them.
TEST(LayeredDiff, LongStretchesPassedInOneStepGiveTheSameRecords) {
  std::mt19937 random(65535);
  int layered = 0;
  for (int round = 0; round < 6; ++round) {
    const std::size_t size = 150000 + random() % 150000;
    Bytes original(size);
    for (auto& byte : original) byte = static_cast<std::uint8_t>(random());
    Bytes modified = original;
    for (std::size_t at = 0; at < size;) {
      const std::size_t length = 1 + random() % (random() % 4 == 0 ? 90000 : 3000);
      const unsigned kind = random() % 4;
      const auto value = static_cast<std::uint8_t>(random() % 3 == 0 ? 0 : random());
      for (std::size_t i = at; i < std::min(size, at + length); ++i) {
        if (kind == 0) modified[i] = value;                                    // a fill
        if (kind == 1) modified[i] = random() % 200 ? value : original[i];     // cleared, a few stay
        if (kind == 2 && random() % 40 == 0) modified[i] = static_cast<std::uint8_t>(random());  // sparse data
      }
      at += length;
    }
    layered += PassedAsStepped(original, modified, round);
  }
  EXPECT_GT(layered, 0) << "no round had base runs to trace back";
}

// New data over most of the file, between fills and cleared stretches: a
// plain record over no base goes on over bytes that differ from one
// another, passed in one step too, and traced back through.
TEST(LayeredDiff, NewDataPassedInOneStepGivesTheSameRecords) {
  std::mt19937 random(4538694);
  int layered = 0;
  for (int round = 0; round < 6; ++round) {
    const std::size_t size = 250000 + random() % 250000;
    Bytes original(size);
    for (auto& byte : original) byte = static_cast<std::uint8_t>(random());
    Bytes modified = original;
    for (std::size_t at = 0; at < size;) {
      const unsigned kind = random() % 6;
      // New data longer than two records, beyond where base runs may pay.
      const std::size_t length = 1 + random() % (kind >= 2 ? 200000 : 3000);
      const auto value = static_cast<std::uint8_t>(random() % 3 == 0 ? 0 : random());
      for (std::size_t i = at; i < std::min(size, at + length); ++i) {
        if (kind == 0) modified[i] = value;                                 // a fill
        if (kind == 1) modified[i] = random() % 50 ? value : original[i];   // cleared, a few stay
        if (kind >= 2) modified[i] = static_cast<std::uint8_t>(random());   // new data
      }
      at += length;
    }
    layered += PassedAsStepped(original, modified, round);
  }
  EXPECT_GT(layered, 0) << "no round had base runs to trace back";
}

// A stretch cleared over more than a record length: base runs of at most
// 65,535 bytes, the bytes that stay written on top but where one base run
// ends and the next begins (so that they need no record).
TEST(LayeredDiff, BaseRunsAreCutAtTheRecordLength) {
  Bytes original(300000);
  for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<std::uint8_t>(1 + i % 253);
  Bytes modified = original;
  std::fill(modified.begin() + 1000, modified.begin() + 201000, 0);
  for (std::size_t at = 1500; at < 201000; at += 997) modified[at] = original[at];
  const IpsDiff diff = Layered(original, modified);
  std::size_t runs = 0, plain = 0;
  for (const IpsRecord& r : WalkIps(diff.patch).records) {
    if (r.size == 0) {
      ++runs;
      EXPECT_LE(r.runLength, 65535u);
    } else {
      ++plain;
      EXPECT_EQ(r.size, 1u);
    }
  }
  const std::size_t stay = (201000 - 1500 + 996) / 997;
  EXPECT_EQ(runs, (200000 + 65534) / 65535);
  EXPECT_EQ(plain, stay - (runs - 1));
  EXPECT_EQ(diff.patch.size(), 8 + 8 * runs + 6 * plain);
}

// Around 0x454F46, where no record may start: the bytes near it alone
// changed, the patch is as small as the slow search finds for them with
// the forbidden offset where it lies among them.
TEST(LayeredDiff, NoRecordStartsAtTheEofOffset) {
  std::mt19937 random(0x454F46);
  Bytes original(static_cast<std::size_t>(kEofOffset) + 100);
  for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<std::uint8_t>(16 + i % 200);
  for (int round = 0; round < 40; ++round) {
    constexpr std::int64_t kWindow = 14;
    const std::int64_t base = kEofOffset - 1 - static_cast<std::int64_t>(random() % 10);
    Bytes modified = original;
    // The bytes around the window stay and differ from every value in it,
    // so no record reaches out of it.
    for (std::int64_t i = 1; i + 1 < kWindow; ++i) {
      if (random() % 4) modified[static_cast<std::size_t>(base + i)] = static_cast<std::uint8_t>(random() % 3);
    }
    const IpsDiff diff = Layered(original, modified);
    const Bytes windowOriginal(original.begin() + base, original.begin() + base + kWindow);
    const Bytes windowModified(modified.begin() + base, modified.begin() + base + kWindow);
    const Cost expected =
        layered_oracle::Reference(windowOriginal, windowModified, Limits(65535, kEofOffset - base, 0xFFFFFF));
    ASSERT_EQ(CostOf(diff), expected) << "round " << round << ": " << Text(CostOf(diff)) << " against "
                                      << Text(expected) << "\n " << Show(diff.patch);
    for (const IpsRecord& r : WalkIps(diff.patch).records) EXPECT_NE(r.offset, kEofOffset);
  }
}

// Past the last offset a record may start at, the bytes to write are
// reached only by records that start before it: the patch is as small as
// the slow search finds for the bytes around it with the last start where
// it lies among them.
TEST(LayeredDiff, BytesPastTheLastStartAreReachedFromBeforeIt) {
  constexpr std::int64_t kLastStart = 0xFFFFFF;
  std::mt19937 random(0xFFFFFF);
  Bytes original(static_cast<std::size_t>(kLastStart) + 12);
  for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<std::uint8_t>(16 + i % 200);
  for (int round = 0; round < 30; ++round) {
    constexpr std::int64_t kWindow = 14;
    const auto base = static_cast<std::int64_t>(original.size()) - kWindow;
    Bytes modified = original;
    for (std::int64_t i = 1; i < kWindow; ++i) {
      if (random() % 4) modified[static_cast<std::size_t>(base + i)] = static_cast<std::uint8_t>(random() % 3);
    }
    if (modified == original) continue;
    const IpsDiff diff = Layered(original, modified);
    const Bytes windowOriginal(original.begin() + base, original.end());
    const Bytes windowModified(modified.begin() + base, modified.end());
    const Cost expected =
        layered_oracle::Reference(windowOriginal, windowModified, Limits(65535, kEofOffset, kLastStart - base));
    ASSERT_EQ(CostOf(diff), expected) << "round " << round << ": " << Text(CostOf(diff)) << " against "
                                      << Text(expected) << "\n " << Show(diff.patch);
  }
}
