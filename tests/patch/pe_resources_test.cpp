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

// Directories that share entries: every type entry of the root leads to the
// same name directory, each of its entries to the same language directory.
// Followed, a few kilobytes of such a tree would list the date n^3 times.
TEST(PeResources, RefusesDirectoriesThatShareTheirEntries) {
  const PeFixture fixture = MakePeFixture();
  Bytes file = fixture.bytes;
  constexpr std::size_t kRsrc = 0x200;
  constexpr std::uint32_t kRsrcRva = 0x1000;
  constexpr std::uint32_t kDirectory = 0x80000000u;
  constexpr std::uint32_t kCount = 300;
  // The root's entries run over the fixture's own tree; the rest goes into
  // the picture's pixels, which nothing here reads.
  constexpr std::uint32_t kNames = 4096, kLanguages = 8192, kData = 12288, kName = 12320;
  auto directory = [&](std::uint32_t at, std::uint32_t named, std::uint32_t ids, std::uint32_t name,
                       std::uint32_t target) {
    Put(file, kRsrc + at + 12, 2, named);
    Put(file, kRsrc + at + 14, 2, ids);
    for (std::uint32_t i = 0; i < named + ids; ++i) {
      Put(file, kRsrc + at + 16 + 8 * i, 4, name);
      Put(file, kRsrc + at + 20 + 8 * i, 4, target);
    }
  };
  directory(0, 0, kCount, kResourceData, kDirectory | kNames);
  directory(kNames, kCount, 0, kDirectory | kName, kDirectory | kLanguages);
  directory(kLanguages, 0, kCount, 1033, kData);
  Put(file, kRsrc + kData, 4, kRsrcRva + static_cast<std::uint32_t>(fixture.dateAt - kRsrc));
  Put(file, kRsrc + kData + 4, 4, 32);
  const std::string name = "FORM_CREATION_DATE";
  Put(file, kRsrc + kName, 2, static_cast<std::uint32_t>(name.size()));
  for (std::size_t i = 0; i < name.size(); ++i) Put(file, kRsrc + kName + 2 + 2 * i, 2, static_cast<unsigned char>(name[i]));

  try {
    const auto found = FindNamedResource(file, kResourceData, "FORM_CREATION_DATE");
    ADD_FAILURE() << "listed the date " << found.size() << " times";
  } catch (const PeImageError& error) {
    EXPECT_STREQ(error.what(), "the resource directory is damaged (its directories share entries)");
  }
  // The same tree with one entry per directory is a sound one.
  directory(0, 0, 1, kResourceData, kDirectory | kNames);
  directory(kNames, 1, 0, kDirectory | kName, kDirectory | kLanguages);
  directory(kLanguages, 0, 1, 1033, kData);
  const auto found = FindNamedResource(file, kResourceData, "FORM_CREATION_DATE");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].fileOffset, fixture.dateAt);
}
