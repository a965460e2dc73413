/*
 * Turns a signed number into hex text by collecting digits lowest first and then reversing them.
 */
#include "patch/hex_text.h"

#include <algorithm>

std::string HexText(std::int64_t value) {
  const bool negative = value < 0;
  // Subtracting as unsigned keeps even the most negative value defined.
  std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string text;
  do {
    text.push_back(kHexDigits[magnitude % 16]);
    magnitude /= 16;
  } while (magnitude != 0);
  if (negative) text.push_back('-');
  std::reverse(text.begin(), text.end());
  return text;
}
