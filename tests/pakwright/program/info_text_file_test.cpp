// The information text as the program's text box needs it: Windows-1252
// bytes, CR LF line ends.

#include "program/info_text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each char becomes one byte of the same value, so bytes above 0x7F and zero bytes inside the
// string come through unchanged.
Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }
std::string TextOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

// The written bytes and the list of changes are both compared, so a text that already fits must
// come back untouched with an empty list. A change of encoding is listed before one of line ends.
// In the mixed case only the line feed after b gains a carriage return.
TEST(PrepareInfoText, WritesWhatTheTextBoxShows) {
  const struct {
    const char* name;
    std::string given;
    std::string written;
    std::vector<std::string> changes;
  } cases[] = {
      {"ASCII with CR LF stays", "Fix 1.0\r\nby me\r\n", "Fix 1.0\r\nby me\r\n", {}},
      {"line feeds get carriage returns", "Fix 1.0\nby me\n", "Fix 1.0\r\nby me\r\n", {"line ends made CR LF"}},
      {"mixed line ends, a lone CR kept", "a\r\nb\nc\rd", "a\r\nb\r\nc\rd", {"line ends made CR LF"}},
      {"a line feed first", "\nx", "\r\nx", {"line ends made CR LF"}},
      {"UTF-8 becomes Windows-1252", "caf\xC3\xA9 \xE2\x82\xAC 5 \xE2\x80\x94 \xC5\x92uvre \xE2\x84\xA2\r\n",
       "caf\xE9 \x80 5 \x97 \x8Cuvre \x99\r\n", {"UTF-8 made Windows-1252"}},
      {"its byte-order mark goes", "\xEF\xBB\xBFhi\n", "hi\r\n", {"UTF-8 made Windows-1252", "line ends made CR LF"}},
      {"8-bit text that is no UTF-8 stays", "caf\xE9 na\xEFve\r\n", "caf\xE9 na\xEFve\r\n", {}},
      {"an overlong form is no UTF-8", "\xC0\xAF\xE9", "\xC0\xAF\xE9", {}},
      {"a surrogate is no UTF-8", "\xED\xA0\x80", "\xED\xA0\x80", {}},
  };
  for (const auto& c : cases) {
    const InfoTextFile prepared = PrepareInfoText(Of(c.given));
    EXPECT_EQ(TextOf(prepared.bytes), c.written) << c.name;
    EXPECT_EQ(prepared.changes, c.changes) << c.name;
    // A conversion that loses no character must not warn.
    EXPECT_TRUE(prepared.warnings.empty()) << c.name;
  }
}

TEST(PrepareInfoText, WarnsOfWhatTheProgramWillNotShow) {
  const struct {
    const char* name;
    // The zero-byte case needs a std::string built with its length, 5 + 1 + 6 = 12, since a plain
    // literal would end at the zero.
    std::string given;
    std::string written;
    std::vector<std::string> warnings;
  } cases[] = {
      {"characters Windows-1252 lacks", "ok\n\xE3\x82\xA2 \xF0\x9F\x98\x80 \xCE\xA9", "ok\r\n? ? ?",
       {"line 2 holds U+30A2, which the program's 8-bit text cannot show; written as \"?\"",
        "2 more such characters are written as \"?\""}},
      // As Unicode writes them: four digits at least, no zero before more.
      {"a character past U+FFFF", "\xF0\x9F\x98\x80", "?",
       {"line 1 holds U+1F600, which the program's 8-bit text cannot show; written as \"?\""}},
      {"the last character there is", "\xF4\x8F\xBF\xBF", "?",
       {"line 1 holds U+10FFFF, which the program's 8-bit text cannot show; written as \"?\""}},
      {"a character of four digits with a leading zero", "\xC4\x80", "?",
       {"line 1 holds U+0100, which the program's 8-bit text cannot show; written as \"?\""}},
      {"an empty text", "", "", {"the text is empty: the program shows an empty box, not its own description"}},
      {"a zero byte", std::string("shown\0hidden", 12), std::string("shown\0hidden", 12),
       {"the program shows the text only up to its zero byte at offset 5"}},
  };
  for (const auto& c : cases) {
    const InfoTextFile prepared = PrepareInfoText(Of(c.given));
    // A zero byte brings a warning but no cut: all 12 bytes are still written.
    EXPECT_EQ(TextOf(prepared.bytes), c.written) << c.name;
    EXPECT_EQ(prepared.warnings, c.warnings) << c.name;
  }
}
