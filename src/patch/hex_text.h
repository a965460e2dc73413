#pragma once
// Integer to text as the record grid shows offsets: upper-case hex digits,
// most significant first, no leading zeros, no prefix; 0 gives "0".
// A negative value (a run record at offset 0 asks for its offset - 1) gives
// "-" and the digits of its magnitude, so -1 gives "-1".

#include <cstdint>
#include <string>

// The hex digits by value, upper case, as every hex text of the program
// and pakwright is written.
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string HexText(std::int64_t value);
