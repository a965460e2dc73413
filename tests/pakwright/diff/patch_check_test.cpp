// The diff's self-check: the patch applied by the engine "Patch!" runs,
// compared with what the file must become. It must find every way a patch
// can be wrong, or a wrong patch would be written.

#include "diff/patch_check.h"

#include <gtest/gtest.h>

#include "diff/target_check.h"
#include "ips_builder.h"

namespace {

// The string's own length counts, not a terminator, so zero bytes inside it are kept. A literal
// that holds zeros has to be given with its length, as in std::string("ab\0\0z", 5); without the 5
// the string would end after "ab".
Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

// Only the final content counts, not what a record wrote before another covered it: the run turns
// "abcdefgh" into "xxxxxfgh", and the "y" written at 2 then gives the wanted "xxyxxfgh".
TEST(CheckPatch, AcceptsAPatchThatGivesTheModifiedFile) {
  const struct {
    const char* what;
    std::string original;
    // Where this is shorter than the original, the rest of the original must stay: "abcdef" and
    // "aX" ask for "aXcdef", so a record writing "Xcd" at 1 is right although it goes past the end
    // of "aX".
    std::string modified;
    Bytes patch;
  } cases[] = {
      {"no change", "abc", "abc", IpsBuilder().End()},
      {"one byte", "abc", "aXc", IpsBuilder().Plain(1, Of("X")).End()},
      {"a later record wins", "abcdefgh", "xxyxxfgh", IpsBuilder().Run(0, 5, 'x').Plain(2, Of("y")).End()},
      {"a record writing bytes that stay", "abcdef", "aXcdYf", IpsBuilder().Plain(1, Of("XcdY")).End()},
      {"growth with zeros between", "ab", std::string("ab\0\0z", 5), IpsBuilder().Plain(4, Of("z")).End()},
      {"a shorter modified file keeps the original's tail", "abcdef", "aX", IpsBuilder().Plain(1, Of("Xcd")).End()},
      {"a run of length 0 writes nothing", "abc", "abc", IpsBuilder().Run(1, 0, 'z').End()},
      {"growth and existing bytes, the growth written first", "abc", std::string("aXc\0z", 5),
       IpsBuilder().Plain(1, Of("X")).Plain(4, Of("z")).End()},
  };
  for (const auto& c : cases) {
    const auto problem = CheckPatch(Of(c.original), Of(c.modified), c.patch);
    // No value means that the patch is right. The streamed text is evaluated only on failure, so
    // problem is read only when it holds one.
    EXPECT_FALSE(problem) << c.what << ": " << *problem;
  }
}

TEST(CheckPatch, NamesWhatIsWrongWithItsOffset) {
  const struct {
    const char* what;
    std::string original;
    // A file that ends short is reported by its length, but a byte written too far is reported as
    // a difference at its offset: with "abcd" wanted, "de" written at 3 puts the "e" at offset 4.
    std::string modified;
    Bytes patch;
    // The whole text is compared, so a change to a message's wording, or to how it shows an
    // offset, has to be made here too. In the last case the record's offset bytes read as "EOF",
    // and 12 bytes follow: 2 of size and 1 of data, 6 for the record at 1, and 3 for the closing
    // marker.
    const char* problem;
  } cases[] = {
      {"a wrong byte", "abcdef", "abXdef", IpsBuilder().Plain(2, Of("Y")).End(),
       "the patched file differs at offset 2 (0x2)"},
      {"a change left out", "abcdef", "abXdeY", IpsBuilder().Plain(2, Of("X")).End(),
       "the patched file differs at offset 5 (0x5)"},
      {"a change left out between two records", "abcdefgh", "aXcYeZgh",
       IpsBuilder().Plain(1, Of("X")).Plain(5, Of("Z")).End(), "the patched file differs at offset 3 (0x3)"},
      {"a wrong byte that a later record does not mend", "abcdef", "abXdef",
       IpsBuilder().Plain(2, Of("X")).Plain(2, Of("Z")).End(), "the patched file differs at offset 2 (0x2)"},
      {"a wrong run", "abcdef", "aZZZef", IpsBuilder().Run(1, 4, 'Z').End(),
       "the patched file differs at offset 4 (0x4)"},
      {"growth left out", "abc", "abcd", IpsBuilder().End(), "the patched file is 3 bytes long, not 4"},
      {"a change before the growth left out", "abc", std::string("aXc\0z", 5), IpsBuilder().Plain(4, Of("z")).End(),
       "the patched file differs at offset 1 (0x1)"},
      {"growth too far", "abc", "abcd", IpsBuilder().Plain(3, Of("de")).End(),
       "the patched file differs at offset 4 (0x4)"},
      {"a byte the growth leaves zero", "ab", std::string("ab\x01z", 4), IpsBuilder().Plain(3, Of("z")).End(),
       "the patched file differs at offset 2 (0x2)"},
      {"the kept tail overwritten", "abcdef", "aX", IpsBuilder().Plain(1, Of("XQ")).End(),
       "the patched file differs at offset 2 (0x2)"},
      {"no header", "abc", "abc", Of("PATCXEOF"), "the patch does not begin with \"PATCH\""},
      {"cut short", "abc", "aXc", IpsBuilder().Plain(1, Of("X")).Unfinished(),
       "the patch ends before its \"EOF\" marker"},
      {"a record at the EOF offset ends the patch early", "abc", "aXc",
       IpsBuilder().Plain(0x454F46, Of("Q")).Plain(1, Of("X")).End(), "the patch goes on for 12 bytes after \"EOF\""},
  };
  for (const auto& c : cases) {
    const auto problem = CheckPatch(Of(c.original), Of(c.modified), c.patch);
    // This has to stop the test on failure, since the next line reads the value.
    ASSERT_TRUE(problem) << c.what;
    EXPECT_EQ(*problem, c.problem) << c.what;
  }
}

namespace {

// A write of bytes at a position, or, with no bytes, the file's length set.
struct Step {
  std::uint64_t at;
  // Empty bytes select the length call, so a write of no bytes cannot be expressed as a step.
  std::string bytes;
};

// Drives TargetCheck without a patch or an engine in between, so that a case can set the order of
// the writes itself.
std::optional<std::string> Checked(const std::string& original, const std::string& modified,
                                   const std::vector<Step>& steps) {
  const Bytes a = Of(original), b = Of(modified);
  TargetCheck target(a, b);
  for (const Step& step : steps) {
    if (step.bytes.empty()) {
      target.SetLength(step.at);
    } else {
      target.Write(step.at, reinterpret_cast<const std::uint8_t*>(step.bytes.data()), step.bytes.size());
    }
  }
  // Asked once, after the last step, because a byte that is still wrong midway may be written
  // later: with writes at 1, 5 and 3, the change at 3 is missing until the last of them.
  return target.Problem();
}

}  // namespace

// The engine writes the growth past the old end first and then the
// existing bytes, and another order must be checked as well: whatever the
// order, the file must end right, and a byte no write reached must already
// be right.
TEST(TargetCheck, TakesTheWritesInAnyOrder) {
  const struct {
    const char* what;
    std::string original;
    std::string modified;
    // Setting the length drops what lies past it. "abcdef" cut to 3 and set back to 6 no longer
    // ends in "def", so it is wrong from offset 3 on, the first of the three bytes and the one
    // reported.
    std::vector<Step> steps;
    std::optional<std::string> problem;
  } cases[] = {
      {"in file order", "abcdefgh", "aXcdYfgZ", {{1, "X"}, {4, "Y"}, {7, "Z"}}, std::nullopt},
      {"from the end back", "abcdefgh", "aXcdYfgZ", {{7, "Z"}, {4, "Y"}, {1, "X"}}, std::nullopt},
      {"the growth first", "abcd", std::string("aXcd\0\0yz", 8), {{6, "yz"}, {1, "X"}}, std::nullopt},
      {"overlapping writes of the right bytes", "abcdefgh", "aXYZefgh", {{2, "YZ"}, {1, "XY"}, {1, "XYZ"}},
       std::nullopt},
      {"a later write fills a change passed over", "abcdefgh", "aXcYeZgh", {{1, "X"}, {5, "Z"}, {3, "Y"}},
       std::nullopt},
      {"a change passed over in file order", "abcdefgh", "aXcYeZgh", {{1, "X"}, {5, "Z"}},
       "the patched file differs at offset 3 (0x3)"},
      {"a change passed over and never written", "abcdefgh", "aXcYeZgh", {{5, "Z"}, {1, "X"}},
       "the patched file differs at offset 3 (0x3)"},
      {"a wrong byte among writes out of order", "abcdefgh", "aXcYeZgh", {{5, "Z"}, {3, "Q"}, {1, "X"}},
       "the patched file differs at offset 3 (0x3)"},
      {"the growth left zero where it must not be", "ab", std::string("ab\x01z", 4), {{3, "z"}},
       "the patched file differs at offset 2 (0x2)"},
      {"a write past the end the file must have", "abc", "abX", {{2, "Xd"}},
       "the patched file differs at offset 3 (0x3)"},
      {"the growth cut off again", "abcd", "abcdef", {{4, "ef"}, {4, ""}}, "the patched file is 4 bytes long, not 6"},
      {"the length set back and the growth written again", "abcd", "abcdef", {{4, "ef"}, {4, ""}, {4, "ef"}},
       std::nullopt},
      {"a cut that loses the original's bytes", "abcdef", "abcdef", {{3, ""}, {6, ""}},
       "the patched file differs at offset 3 (0x3)"},
  };
  for (const auto& c : cases) {
    // Comparing the optionals catches a problem where none is expected, a missing one and a
    // different text alike, and the other cases still run.
    EXPECT_EQ(Checked(c.original, c.modified, c.steps), c.problem) << c.what;
  }
}
