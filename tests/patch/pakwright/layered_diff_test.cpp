// pakwright diff's default layout: base run records laid under the others,
// checked by applying the patch with the engine "Patch!" runs and against
// the smallest two-layer patch found by trying every layout, or by a slow
// search that keeps every state.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "diff_oracle.h"
#include "ips_diff.h"
#include "ips_patch.h"
#include "layered_oracle.h"
#include "layered_records.h"
#include "overwritten_bytes.h"
#include "patch_check.h"

namespace {

using layered_oracle::Cost;

constexpr std::int64_t kEofOffset = 0x454F46;

IpsLimits Limits(std::int64_t maxLength, std::int64_t forbiddenStart, std::int64_t lastStart) {
  return {maxLength, forbiddenStart, lastStart};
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
