/*
 * Checks a table of signed 64-bit values against the text HexText gives: bare upper-case
 * hexadecimal digits, with a minus sign before a negative value.
 */
#include "patch/hex_text.h"

#include <gtest/gtest.h>

TEST(HexText, UpperCaseDigitsWithoutPrefixOrLeadingZeros) {
  const struct {
    std::int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},       {9, "9"},           {10, "A"},          {16, "10"},
      {255, "FF"},    {4542278, "454F46"}, {0x100FFFE, "100FFFE"}, {0xFFFFFFF, "FFFFFFF"},
      // A run record at offset 0 lists offset + size - 1.
      {-1, "-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(HexText(c.value), c.text) << c.value;
}
