/*
 * Checks that PicturePixels hands back a 318 x 224, 24-bit BMP as rows with the bottom one first,
 * whichever way round the file stores them, and refuses other input. MakeBmp marks the rows by
 * their first byte, 7 in the first stored row and 230 in the last, which shows whether the order
 * was kept or reversed.
 */
#include "picture.h"

#include <gtest/gtest.h>

#include "pe_fixture.h"
#include "refusal.h"

namespace {

// Gives an empty string when nothing is refused, so the search for the expected words fails.
std::string RefusalOf(const Bytes& bmp) {
  try {
    PicturePixels(bmp, "art.bmp");
  } catch (const Refusal& refusal) {
    return refusal.what();
  }
  return "";
}

}  // namespace

TEST(Picture, TakesTheRowsOfABottomUpPicture) {
  const Bytes pixels = PicturePixels(MakeBmp(318, 224, 24), "art.bmp");
  ASSERT_EQ(pixels.size(), kPicturePixelSize);
  EXPECT_EQ(pixels[0], 7);
  EXPECT_EQ(pixels[kPictureRowSize * 223], 7 + 223);
}

TEST(Picture, TurnsATopDownPictureBottomUp) {
  const Bytes pixels = PicturePixels(MakeBmp(318, -224, 24), "art.bmp");
  ASSERT_EQ(pixels.size(), kPicturePixelSize);
  EXPECT_EQ(pixels[0], 7 + 223) << "the file's last row is the bottom row";
  EXPECT_EQ(pixels[kPictureRowSize * 223], 7);
}

TEST(Picture, RefusesAnythingElseSayingWhatItIs) {
  Bytes cut = MakeBmp(318, 224, 24);
  // One byte short: 54 + 956 * 224 is 214198.
  cut.resize(cut.size() - 1);
  Bytes notBmp = MakeBmp(318, 224, 24);
  notBmp[0] = 'P';
  const struct {
    Bytes bmp;
    std::string says;
  } cases[] = {
      {MakeBmp(640, 480, 8), "art.bmp is 640 x 480, 8 bits per pixel; a 318 x 224 picture"},
      {MakeBmp(318, 224, 32), "art.bmp is 318 x 224, 32 bits per pixel;"},
      {MakeBmp(224, 318, 24), "art.bmp is 224 x 318, 24 bits per pixel;"},
      {MakeBmp(318, 224, 24, 1), "compressed (method 1)"},
      {cut, "art.bmp is cut short: its pixels need 214144 bytes from offset 54, the file has 214197 bytes"},
      {notBmp, "art.bmp is not a BMP picture"},
      {Bytes{'B', 'M', 0}, "art.bmp is not a BMP picture (its header is cut short)"},
  };
  for (const auto& c : cases) {
    const std::string refusal = RefusalOf(c.bmp);
    EXPECT_NE(refusal.find(c.says), std::string::npos) << refusal;
  }
}
