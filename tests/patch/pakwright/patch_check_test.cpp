// The diff's self-check: the patch applied by the engine "Patch!" runs,
// compared with what the file must become. It must find every way a patch
// can be wrong, or a wrong patch would be written.

#include "patch_check.h"

#include <gtest/gtest.h>

#include "ips_builder.h"

namespace {

// Takes the length from the string, so zero bytes inside a std::string survive.
Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

TEST(CheckPatch, AcceptsAPatchThatGivesTheModifiedFile) {
  // In each case the patch is applied to the original and the result compared. For "a later record
  // wins", the run writes xxxxx over offsets 0 to 4 and the next record puts y at 2, giving
  // xxyxxfgh. For the shorter file, Xcd written at 1 gives aXcdef: past the end of aX the
  // original's own bytes must remain, and c and d are those bytes.
  const struct {
    const char* what;
    std::string original;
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
  };
  for (const auto& c : cases) {
    const auto problem = CheckPatch(Of(c.original), Of(c.modified), c.patch);
    // The streamed text is evaluated just when the check fails, so an empty problem is not
    // dereferenced.
    EXPECT_FALSE(problem) << c.what << ": " << *problem;
  }
}

TEST(CheckPatch, NamesWhatIsWrongWithItsOffset) {
  // The offset named is the first that differs: the wrong run gives aZZZZf where aZZZef is wanted,
  // hence 4. A result that is too short is reported by its length, one that is too long by the
  // first offset past the expected end. In the last case the offset 0x454F46 spells "EOF" and ends
  // reading there; what follows is 3 bytes of that record, 6 of the next and the 3 of the real
  // marker, 12 in all.
  const struct {
    const char* what;
    std::string original;
    std::string modified;
    Bytes patch;
    const char* problem;
  } cases[] = {
      {"a wrong byte", "abcdef", "abXdef", IpsBuilder().Plain(2, Of("Y")).End(),
       "the patched file differs at offset 2 (0x2)"},
      {"a change left out", "abcdef", "abXdeY", IpsBuilder().Plain(2, Of("X")).End(),
       "the patched file differs at offset 5 (0x5)"},
      {"a wrong byte that a later record does not mend", "abcdef", "abXdef",
       IpsBuilder().Plain(2, Of("X")).Plain(2, Of("Z")).End(), "the patched file differs at offset 2 (0x2)"},
      {"a wrong run", "abcdef", "aZZZef", IpsBuilder().Run(1, 4, 'Z').End(),
       "the patched file differs at offset 4 (0x4)"},
      {"growth left out", "abc", "abcd", IpsBuilder().End(), "the patched file is 3 bytes long, not 4"},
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
    // Must stop the test when no problem is found, since the next line dereferences it.
    ASSERT_TRUE(problem) << c.what;
    EXPECT_EQ(*problem, c.problem) << c.what;
  }
}
