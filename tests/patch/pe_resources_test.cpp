#include "patch/pe_resources.h"

#include <gtest/gtest.h>

#include "patch/picture_resource.h"
#include "pe_fixture.h"

TEST(PeResources, FindsNamedResourcesThroughTheDirectory) {
  const PeFixture fixture = MakePeFixture();
  const auto picture = FindNamedResource(fixture.bytes, kResourceBitmap, "FORM1_IMAGESHOW1_BRUSH_BMP");
  ASSERT_EQ(picture.size(), 1u);
  EXPECT_EQ(picture[0].fileOffset, fixture.pictureAt);
  EXPECT_EQ(picture[0].size, kInfoHeaderSize + kPicturePixelSize);
  const auto date = FindNamedResource(fixture.bytes, kResourceData, "form_creation_date");
  ASSERT_EQ(date.size(), 1u) << "names compare without regard to case";
  EXPECT_EQ(date[0].fileOffset, fixture.dateAt);
  EXPECT_EQ(date[0].size, 32u);
  // The right name under another type is not the resource.
  EXPECT_TRUE(FindNamedResource(fixture.bytes, kResourceData, "FORM1_IMAGESHOW1_BRUSH_BMP").empty());
  EXPECT_TRUE(FindNamedResource(fixture.bytes, kResourceBitmap, "FORM1_IMAGESHOW1_BRUSH").empty());
}

TEST(PeResources, RefusesFilesThatAreNotWindowsPrograms) {
  Bytes notPe = MakePeFixture().bytes;
  notPe[0x40] = 'X';
  Bytes outside = MakePeFixture().bytes;
  PutLittle(outside, 0x200 + 128, 4, 0x7FFFFFF0);  // the picture's data address
  Bytes cut = MakePeFixture().bytes;
  cut.resize(0x100);
  const struct {
    Bytes file;
    const char* says;
  } cases[] = {
      {Bytes{}, "no \"MZ\" header"},
      {Bytes{'M', 'Z', 1, 2}, "headers cut short"},
      {notPe, "no \"PE\" header"},
      {outside, "points outside the file"},
      {cut, "cut short"},
  };
  for (const auto& c : cases) {
    try {
      FindNamedResource(c.file, kResourceBitmap, kPictureResourceName);
      ADD_FAILURE() << "accepted: " << c.says;
    } catch (const PeImageError& refusal) {
      EXPECT_NE(std::string(refusal.what()).find(c.says), std::string::npos) << refusal.what();
    }
  }
}
