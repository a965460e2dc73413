#include "program/info_text_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "patch/hex_text.h"

namespace {

// Windows-1252's characters at 0x80..0x9F (0: none there); 0xA0..0xFF are
// U+00A0..U+00FF, as in Latin-1.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::optional<std::uint8_t> Windows1252Of(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
  for (std::size_t i = 0; i < 32; ++i)
    if (kHighControls[i] != 0 && kHighControls[i] == c) return static_cast<std::uint8_t>(0x80 + i);
  return std::nullopt;
}

// The code points of a strict UTF-8 text (no overlong forms, no
// surrogates); nothing when the bytes are not UTF-8.
std::optional<std::u32string> DecodeUtf8(ByteSpan text) {
  std::u32string decoded;
  for (std::size_t i = 0; i < text.size();) {
    const std::uint8_t lead = text[i];
    std::size_t length;
    char32_t c;
    if (lead < 0x80) {
      length = 1, c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, c = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, c = lead & 0x07u;
    } else {
      return std::nullopt;
    }
    if (i + length > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      if ((text[i + k] & 0xC0) != 0x80) return std::nullopt;
      c = c << 6 | (text[i + k] & 0x3Fu);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    decoded.push_back(c);
    i += length;
  }
  return decoded;
}

// As Unicode writes them: at least four digits, no leading zero beyond
// those (U+00E9, U+1F600, U+10FFFF).
std::string CodePointText(char32_t c) {
  int shift = 12;
  while (shift < 28 && (c >> (shift + 4)) != 0) shift += 4;
  std::string digits;
  for (; shift >= 0; shift -= 4) digits += kHexDigits[(c >> shift) & 15];
  return "U+" + digits;
}

}  // namespace

InfoTextFile PrepareInfoText(ByteSpan text) {
  InfoTextFile prepared;
  Bytes eightBit(text.begin(), text.end());

  const auto decoded = DecodeUtf8(text);
  const bool plainAscii = std::all_of(text.begin(), text.end(), [](std::uint8_t b) { return b < 0x80; });
  if (decoded && !plainAscii) {
    eightBit.clear();
    std::size_t line = 1;
    std::size_t unshown = 0;
    for (std::size_t i = 0; i < decoded->size(); ++i) {
      const char32_t c = (*decoded)[i];
      if (i == 0 && c == 0xFEFF) continue;  // the byte-order mark
      if (c == U'\n') ++line;
      if (const auto byte = Windows1252Of(c)) {
        eightBit.push_back(*byte);
        continue;
      }
      eightBit.push_back('?');
      if (unshown++ == 0) {
        prepared.warnings.push_back("line " + std::to_string(line) + " holds " + CodePointText(c) +
                                    ", which the program's 8-bit text cannot show; written as \"?\"");
      }
    }
    if (unshown > 1) {
      prepared.warnings.push_back(std::to_string(unshown - 1) + " more such characters are written as \"?\"");
    }
    prepared.changes.push_back("UTF-8 made Windows-1252");
  }

  Bytes lines;
  bool lineEndsMended = false;
  for (std::size_t i = 0; i < eightBit.size(); ++i) {
    if (eightBit[i] == '\n' && (i == 0 || eightBit[i - 1] != '\r')) {
      lines.push_back('\r');
      lineEndsMended = true;
    }
    lines.push_back(eightBit[i]);
  }
  if (lineEndsMended) prepared.changes.push_back("line ends made CR LF");

  if (lines.empty()) {
    prepared.warnings.push_back("the text is empty: the program shows an empty box, not its own description");
  }
  const auto zero = std::find(text.begin(), text.end(), 0);
  if (zero != text.end()) {
    prepared.warnings.push_back("the program shows the text only up to its zero byte at offset " +
                                std::to_string(zero - text.begin()));
  }
  prepared.bytes = std::move(lines);
  return prepared;
}
