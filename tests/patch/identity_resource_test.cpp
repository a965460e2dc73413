// The identity resource: what the program carries as built, what pakwright
// stamps in, and what reads back as damaged, which the program takes for
// no identity at all.
#include "patch/identity_resource.h"

#include <gtest/gtest.h>

#include <string>

#include "patch/crc32.h"

namespace {

// The second CRC-32 is small on purpose: its text has to be padded to eight digits, 0000BEEF.
const PatchIdentity kIdentity{{300000, 0x1A2B3C4D}, {340500, 0x0000BEEF}};

// The text ends at the first zero byte. Without one, std::find returns the end and the whole
// resource counts as text.
std::string TextOf(const Bytes& resource) {
  return std::string(resource.begin(), std::find(resource.begin(), resource.end(), std::uint8_t{0}));
}

// The text must not be longer than kIdentityResourceSize, as std::copy checks no bounds. The bytes
// behind it stay zero, as in a stamped resource.
Bytes ResourceWithText(const std::string& text) {
  Bytes resource(kIdentityResourceSize, 0);
  std::copy(text.begin(), text.end(), resource.begin());
  return resource;
}

}  // namespace

TEST(IdentityResource, AsBuiltItSaysNoIdentity) {
  const Bytes resource = IdentityResource(std::nullopt);
  ASSERT_EQ(resource.size(), kIdentityResourceSize);
  EXPECT_EQ(TextOf(resource), "form identity 1\nno identity\n");
  EXPECT_EQ(TextOf(resource), FORM_NO_IDENTITY_TEXT) << "the resource script's text";
  const IdentityReading reading = ReadIdentityResource(resource);
  EXPECT_FALSE(reading.identity);
  // An empty identity alone does not tell "none" from "damaged": only the damage text separates
  // the two.
  EXPECT_FALSE(reading.damage);
}

TEST(IdentityResource, StampedItReadsBackAsWritten) {
  const Bytes resource = IdentityResource(kIdentity);
  ASSERT_EQ(resource.size(), kIdentityResourceSize);
  const std::string text = TextOf(resource);
  const std::string lines =
      "form identity 1\nmade for: 300000 bytes, CRC-32 1A2B3C4D\nmakes: 340500 bytes, CRC-32 0000BEEF\n";
  EXPECT_EQ(text.substr(0, lines.size()), lines);
  // The check covers the three lines with their line ends, the last one included, but not the
  // check line itself.
  const std::vector<std::uint8_t> checked(lines.begin(), lines.end());
  EXPECT_EQ(text.substr(lines.size()), "check: " + Crc32Text(Crc32(checked)) + "\n")
      << "the CRC-32 of the lines before it";
  const IdentityReading reading = ReadIdentityResource(resource);
  EXPECT_EQ(reading.identity, kIdentity);
  EXPECT_FALSE(reading.damage);

  // Sizes of 64 bits, the largest included, fit with a zero byte to spare.
  const PatchIdentity largest{{~std::uint64_t{0}, 0xFFFFFFFF}, {~std::uint64_t{0}, 0}};
  const Bytes large = IdentityResource(largest);
  EXPECT_EQ(large.back(), 0);
  EXPECT_EQ(ReadIdentityResource(large).identity, largest);
}

TEST(IdentityResource, AnythingElseIsDamagedAndCountsAsNone) {
  const std::string stamped = TextOf(IdentityResource(kIdentity));
  std::string digitChanged = stamped;
  // The first "300000" is the size in the "made for" line. It becomes 400000, still a readable
  // figure, while the check line stays that of the old text.
  digitChanged[digitChanged.find("300000")] = '4';
  std::string lowerCase = stamped;
  // The digits keep their value, yet the reading must fail: the check belongs to the exact text,
  // not to the numbers in it.
  lowerCase.replace(lowerCase.find("1A2B"), 4, "1a2b");
  // The text itself stays valid here; only the last byte of the zero padding is changed.
  Bytes tail = IdentityResource(std::nullopt);
  tail.back() = 'x';
  // Some cases break more than one rule and so fix which damage is named first: 159 zero bytes are
  // reported for their size, not the absent marker, and version 2 for its version, not the absent
  // check line.
  const struct {
    const char* name;
    Bytes resource;
    const char* damage;
  } cases[] = {
      {"another size", Bytes(kIdentityResourceSize - 1, 0), "it has 159 bytes, not 160"},
      {"all zeros", Bytes(kIdentityResourceSize, 0), "it does not begin with \"form identity\""},
      {"another marker", ResourceWithText("FORM IDENTITY 1\nno identity\n"),
       "it does not begin with \"form identity\""},
      {"a later version", ResourceWithText("form identity 2\nmade for: 1 bytes, CRC-32 00000000\n"),
       "its version, \"2\", is unknown"},
      {"a marker alone", ResourceWithText("form identity 1"), "its version, \"1\", is unknown"},
      {"bytes behind the text", tail, "bytes stand behind its text"},
      {"a figure changed", ResourceWithText(digitChanged), "its check does not hold"},
      {"hex digits in lower case", ResourceWithText(lowerCase), "its check does not hold"},
      {"a line missing", ResourceWithText("form identity 1\nmade for: 1 bytes, CRC-32 00000000\n"),
       "its figures cannot be read"},
      {"no identity misspelt", ResourceWithText("form identity 1\nno identty\n"), "its figures cannot be read"},
      {"a size out of range", ResourceWithText("form identity 1\nmade for: 99999999999999999999 bytes, CRC-32 0\n"),
       "its figures cannot be read"},
  };
  for (const auto& c : cases) {
    const IdentityReading reading = ReadIdentityResource(c.resource);
    EXPECT_FALSE(reading.identity) << c.name;
    // A reading without damage gives "(none)", which matches no case, so it shows up as a plain
    // mismatch.
    EXPECT_EQ(reading.damage.value_or("(none)"), c.damage) << c.name;
  }
}
