// The layered search as if records had no greatest length: passing gaps
// and repeating steps in one finds what going byte by byte finds, and
// wherever the records it finds fit the format, as small a layout as the
// search that keeps the length.

#include "diff/unlimited_layers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "diff/layered_records.h"
#include "whole_change.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Edit {
  const char* name;
  // Called with both files empty and fills them. It must leave some byte to write, as the test
  // requires a first changed offset, and it draws from the shared generator, so a changed number
  // of draws alters every edit after it.
  std::function<void(std::mt19937&, Bytes& original, Bytes& modified)> make;
};

Bytes Random(std::mt19937& random, std::size_t size) {
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

struct Stretch {
  std::size_t at;
  std::size_t length;
};

// Somewhere in size bytes, shortest to shortest + spread - 1 long.
Stretch SomeStretch(std::mt19937& random, std::size_t size, std::size_t shortest, std::size_t spread) {
  // With shortest 64 and spread 60000 the length is 64 to 60063. The size must be greater than the
  // longest length, or the remainder below would be taken by zero or by a wrapped value.
  const std::size_t length = shortest + random() % spread;
  // The start is at most size - length - 1, so a stretch ends before the last byte of the file and
  // never covers it.
  return {random() % (size - length), length};
}

// About a third each of 0, 0xFF and a random byte, which may itself be one of those two.
std::uint8_t FillValue(std::mt19937& random) {
  return static_cast<std::uint8_t>(random() % 3 == 0 ? 0 : random() % 2 ? 0xFF : random());
}

const Edit kEdits[] = {
    {"fills, some of their bytes as they were",
     [](std::mt19937& random, Bytes& original, Bytes& modified) {
       original = Random(random, 300000);
       modified = original;
       for (int i = 0; i < 12; ++i) {
         const auto [at, length] = SomeStretch(random, modified.size(), 64, 60000);
         const std::uint8_t value = FillValue(random);
         // Stretches may overlap, so a later fill can change a byte again that an earlier round of
         // this loop made equal in both files.
         std::memset(modified.data() + at, value, length);
         // Bytes the fill left as they were, so that its stretch of bytes
         // to write breaks there.
         for (std::size_t j = at; j < at + length; j += 1 + random() % 400) original[j] = value;
       }
     }},
    {"fills over fills",
     [](std::mt19937& random, Bytes& original, Bytes& modified) {
       original = Random(random, 250000);
       modified = original;
       // Twenty stretches of about 15,000 bytes on average come to some 300,000 bytes in a file of
       // 250,000, so many of them cover parts of earlier ones.
       for (int i = 0; i < 20; ++i) {
         const auto [at, length] = SomeStretch(random, modified.size(), 16, 30000);
         std::memset(modified.data() + at, FillValue(random), length);
       }
     }},
    {"cleared stretches with bytes 1 to 8 apart staying",
     [](std::mt19937& random, Bytes& original, Bytes& modified) {
       original = Random(random, 200000);
       modified = original;
       for (int i = 0; i < 6; ++i) {
         const auto [at, length] = SomeStretch(random, modified.size(), 100, 20000);
         const std::uint8_t value = FillValue(random);
         for (std::size_t j = at; j < at + length; ++j) modified[j] = value;
         // Must come after the clearing, which would otherwise wipe out the bytes put back. Steps
         // of 1 to 8 leave 0 to 7 cleared bytes between them.
         for (std::size_t j = at; j < at + length; j += 1 + random() % 8) modified[j] = original[j];
       }
     }},
    {"new data beside fills",
     [](std::mt19937& random, Bytes& original, Bytes& modified) {
       original = Random(random, 300000);
       modified = original;
       for (int i = 0; i < 16; ++i) {
         const auto [at, length] = SomeStretch(random, modified.size(), 16, 30000);
         const bool fill = i % 4 == 0;
         const std::uint8_t value = FillValue(random);
         for (std::size_t j = at; j < at + length; ++j) {
           // The mask is 1 to 255 and never 0, so new data differs from the original at each byte,
           // and no byte that happens to stay breaks the stretch.
           modified[j] = fill ? value : static_cast<std::uint8_t>(original[j] ^ (1 + random() % 255));
         }
       }
     }},
    {"text with changes 1 to 8 bytes apart, some over cleared stretches",
     [](std::mt19937& random, Bytes& original, Bytes& modified) {
       original.resize(120000);
       for (auto& byte : original) byte = static_cast<std::uint8_t>(random() % 5 == 0 ? ' ' : 'a' + random() % 26);
       modified = original;
       for (int i = 0; i < 6; ++i) {
         const auto [at, length] = SomeStretch(random, modified.size(), 64, 8000);
         std::memset(modified.data() + at, FillValue(random), length);
       }
       // Runs after the clearing so that the changes fall on text and on cleared stretches alike.
       for (std::size_t at = 0; at < modified.size(); at += 1 + random() % 8) {
         modified[at] ^= static_cast<std::uint8_t>(1 + random() % 255);
       }
     }},
    {"growth by zeros and data",
     [](std::mt19937& random, Bytes& original, Bytes& modified) {
       original = Random(random, 100000);
       modified = original;
       // A position drawn twice gets its old value back, so there are at most 100 changes.
       for (int i = 0; i < 100; ++i) modified[random() % modified.size()] ^= 0x5A;
       Bytes grown(150000, 0);
       for (int i = 0; i < 30; ++i) {
         const auto [at, length] = SomeStretch(random, grown.size(), 16, 3000);
         for (std::size_t j = at; j < at + length; ++j) grown[j] = static_cast<std::uint8_t>(random() % 4);
       }
       // Growth leaves zeros where nothing is written, but a zero at the very end still needs a
       // record to reach it, or the file would come out short.
       grown.back() = 0;
       modified.insert(modified.end(), grown.begin(), grown.end());
     }},
};

TEST(UnlimitedLayers, PassingInOneFindsWhatSteppingFindsAndKeepsTheOptimum) {
  // One generator with a fixed seed serves all edits and rounds, so each run tests the same files.
  std::mt19937 random(2412);
  for (const Edit& edit : kEdits) {
    // Counts the rounds that get as far as the comparison with the search that keeps the record
    // length.
    int sure = 0;
    for (int round = 0; round < 4; ++round) {
      Bytes original, modified;
      edit.make(random, original, modified);
      const IpsLimits limits{};
      const WholeChange change(original, modified, limits);
      const BaseRunPlaces& places = change.places;
      const std::int64_t first = change.first, end = change.end;
      ASSERT_GE(first, 0) << edit.name;
      std::vector<DiffRecord> passed, stepped, kept;
      UnlimitedLayers fast(original, modified, limits, places);
      // The last argument turns off the passing in one step, which makes this the byte by byte
      // search to compare with.
      UnlimitedLayers slow(original, modified, limits, places, false);
      const UnlimitedLayers::Outcome outcome = fast.Solve(first, end, passed);
      ASSERT_EQ(slow.Solve(first, end, stepped), outcome) << edit.name << ", round " << round;
      // The totals are compared, not the record lists, so two different layouts of equal cost
      // would both do.
      EXPECT_EQ(fast.Size(), slow.Size()) << edit.name << ", round " << round;
      EXPECT_EQ(fast.Records(), slow.Records()) << edit.name << ", round " << round;
      EXPECT_EQ(fast.Overlap(), slow.Overlap()) << edit.name << ", round " << round;
      // Without certainty that the records fit the format, the exact search may rightly need a
      // larger layout, so only the comparison with stepping applies to this round.
      if (outcome == UnlimitedLayers::Outcome::kUnsure) continue;
      ++sure;
      LayeredRecords exact(original, modified, limits, places);
      EXPECT_EQ(exact.Solve(first, end, kept), outcome == UnlimitedLayers::Outcome::kLayered)
          << edit.name << ", round " << round;
      // Every layout within the record length is open to the unlimited search too, so its optimum
      // cannot be larger than the exact one. Once its own records fit, it cannot be smaller
      // either, and the two must agree.
      EXPECT_EQ(fast.Size(), exact.Size()) << edit.name << ", round " << round;
      EXPECT_EQ(fast.Records(), exact.Records()) << edit.name << ", round " << round;
      EXPECT_EQ(fast.Overlap(), exact.Overlap()) << edit.name << ", round " << round;
    }
    // If all four rounds were unsure, the comparison with the exact search would have been skipped
    // for this edit without any sign of it.
    EXPECT_GT(sure, 0) << edit.name << ": no round had its records fit";
  }
}

}  // namespace
