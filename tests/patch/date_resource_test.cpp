// The creation-date resource: what pakwright stamps in and what the
// program and pakwright read back out of it.
#include "patch/date_resource.h"

#include <gtest/gtest.h>

TEST(DateResource, IsTheTextThreeSpacesAndZeros) {
  const auto resource = DateResource("09/21/2016 6:16:11");
  ASSERT_EQ(resource.size(), 32u);
  const std::string expected("09/21/2016 6:16:11   \0\0\0\0\0\0\0\0\0\0\0", 32);
  EXPECT_EQ(std::string(resource.begin(), resource.end()), expected);
  EXPECT_EQ(DateResourceText(resource), "09/21/2016 6:16:11   ") << "the program shows the spaces too";
  EXPECT_EQ(DateTextOf(resource), "09/21/2016 6:16:11");
  const auto longest = DateResource("12/31/1999 23:59:59");
  EXPECT_EQ(longest[22], 0) << "the longest text still ends in a zero byte";
}

TEST(DateResource, ReadsWhateverAResourceHolds) {
  const struct {
    std::string bytes;
    const char* shown;
    const char* date;
  } cases[] = {
      // As the resource script's default date leaves it.
      {std::string("01/02/2003 4:05:06   \0\0\0\0\0\0\0\0\0\0\0", 32), "01/02/2003 4:05:06   ", "01/02/2003 4:05:06"},
      // No zero byte at all: the whole resource.
      {std::string(32, 'x'), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
      // Without the trailing spaces nothing is dropped.
      {std::string("abc\0   ", 7), "abc", "abc"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> resource(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(DateResourceText(resource), c.shown);
    EXPECT_EQ(DateTextOf(resource), c.date);
  }
}

TEST(DateResource, ATextTooLongForItKeepsTheLastZeroByte) {
  const auto resource = DateResource(std::string(40, '7'));
  ASSERT_EQ(resource.size(), 32u);
  EXPECT_EQ(resource.back(), 0);
  EXPECT_EQ(DateResourceText(resource), std::string(31, '7'));
}
