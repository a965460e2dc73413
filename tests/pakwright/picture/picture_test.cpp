// The background picture: any PNG, JPEG, BMP, GIF or TGA, brought to the
// program's 318 x 224 bitmap of bottom-up blue-green-red rows.

#include "picture/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "pe_fixture.h"
#include "picture_fixture.h"
#include "refusal.h"

namespace {

const Rgba kRed{255, 0, 0};
const Rgba kGreen{0, 255, 0};
const Rgba kBlue{0, 0, 255};
const Rgba kWhite{255, 255, 255};
const Rgba kBlack{0, 0, 0};
const Rgba kColours[4] = {kRed, kGreen, kBlue, kWhite};

Rgba Grey(std::uint8_t level) { return {level, level, level}; }

// The pixel x, y of the bitmap, counting y from the top as the picture shows.
Rgba At(const Bytes& rows, int x, int y) {
  const std::size_t at = (kPictureHeight - 1 - static_cast<std::size_t>(y)) * kPictureRowSize + static_cast<std::size_t>(x) * 3;
  return {rows.at(at + 2), rows.at(at + 1), rows.at(at)};
}

bool Near(const Rgba& a, const Rgba& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string RefusalOf(const Bytes& file, const std::string& name) {
  try {
    PicturePixels(file, name);
  } catch (const Refusal& refusal) {
    return refusal.what();
  }
  return "";
}

struct Rectangle {
  int left, top, width, height;
};
const Rectangle kWhole{0, 0, kPictureWidth, kPictureHeight};

// The quarters of `rectangle` hold `colours` (top-left, top-right,
// bottom-left, bottom-right), looked at an eighth in from its edges.
void ExpectQuarters(const Bytes& rows, const Rectangle& r, const Rgba (&colours)[4], int tolerance,
                    const std::string& label) {
  const int xs[2] = {r.left + r.width / 8, r.left + r.width - 1 - r.width / 8};
  const int ys[2] = {r.top + r.height / 8, r.top + r.height - 1 - r.height / 8};
  for (int q = 0; q < 4; ++q) {
    const Rgba seen = At(rows, xs[q % 2], ys[q / 2]);
    EXPECT_TRUE(Near(seen, colours[q], tolerance)) << label << ", quarter " << q << ": " << seen;
  }
}

}  // namespace

TEST(PictureLayout, BottomUpRowsOfBlueGreenRedPaddedWithZeros) {
  // At the bitmap's own size every pixel comes through untouched.
  const auto colourAt = [](int x, int y) {
    return Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x >> 8 | y << 1)};
  };
  const Bytes rows = PicturePixels(PngFile(Paint(kPictureWidth, kPictureHeight, colourAt)), "art.png");
  ASSERT_EQ(rows.size(), kPicturePixelSize);
  for (int y = 0; y < kPictureHeight; ++y) {
    const std::size_t rowAt = (kPictureHeight - 1 - static_cast<std::size_t>(y)) * kPictureRowSize;
    for (int x = 0; x < kPictureWidth; ++x) {
      const Rgba c = colourAt(x, y);
      const std::size_t at = rowAt + static_cast<std::size_t>(x) * 3;
      ASSERT_EQ(rows[at], c.b) << x << ", " << y;
      ASSERT_EQ(rows[at + 1], c.g) << x << ", " << y;
      ASSERT_EQ(rows[at + 2], c.r) << x << ", " << y;
    }
    EXPECT_EQ(rows[rowAt + 954], 0);
    EXPECT_EQ(rows[rowAt + 955], 0);
  }
}

TEST(PictureLayout, ABmpOfTheBitmapsSizeKeepsItsRowsByteForByte) {
  // What pakwright has always stamped from such a file: its own rows.
  const Bytes bmp = BmpFile(Paint(kPictureWidth, kPictureHeight, [](int x, int y) {
    return Rgba{static_cast<std::uint8_t>(x * 7 + y * 3), static_cast<std::uint8_t>(x * 5 + 1),
                static_cast<std::uint8_t>(y * 11 + x)};
  }));
  ASSERT_EQ(bmp.size(), 54 + kPicturePixelSize);
  EXPECT_EQ(PicturePixels(bmp, "art.bmp"), Bytes(bmp.begin() + 54, bmp.end()));
}

TEST(PictureLayout, TopDownBmpTurnsBottomUpAndItsPaddingBecomesZero) {
  // Row r of these files is filled with 7 + r, padding included.
  const Bytes bottomUp = PicturePixels(MakeBmp(318, 224, 24), "art.bmp");
  const Bytes topDown = PicturePixels(MakeBmp(318, -224, 24), "art.bmp");
  ASSERT_EQ(bottomUp.size(), kPicturePixelSize);
  EXPECT_EQ(bottomUp[0], 7);
  EXPECT_EQ(bottomUp[kPictureRowSize * 223], 7 + 223);
  EXPECT_EQ(topDown[0], 7 + 223) << "the file's last row is the bottom row";
  EXPECT_EQ(topDown[kPictureRowSize * 223], 7);
  EXPECT_EQ(bottomUp[kPictureRowSize * 223 + 955], 0);
}

TEST(PictureFormats, EachFormatDecodesWithItsColoursInPlace) {
  const Rgba greys[4] = {Grey(40), Grey(100), Grey(160), Grey(220)};
  const struct {
    const char* label;
    const Rgba (&colours)[4];
    Bytes (*encode)(const FixturePicture&);
    int tolerance;
  } cases[] = {
      {"PNG", kColours, [](const FixturePicture& p) { return PngFile(p, 3); }, 1},
      {"PNG with alpha", kColours, [](const FixturePicture& p) { return PngFile(p, 4); }, 1},
      {"PNG grey", greys, [](const FixturePicture& p) { return PngFile(p, 1); }, 1},
      {"PNG grey with alpha", greys, [](const FixturePicture& p) { return PngFile(p, 2); }, 1},
      {"JPEG", kColours, JpegFile, 8},
      {"BMP", kColours, [](const FixturePicture& p) { return BmpFile(p, 3); }, 1},
      {"BMP of 32 bits", kColours, [](const FixturePicture& p) { return BmpFile(p, 4); }, 1},
      {"TGA", kColours, [](const FixturePicture& p) { return TgaFile(p, 3, false); }, 1},
      {"TGA run-length", kColours, [](const FixturePicture& p) { return TgaFile(p, 3, true); }, 1},
      {"TGA grey", greys, [](const FixturePicture& p) { return TgaFile(p, 1, false); }, 1},
      {"GIF", kColours, GifFile, 1},
  };
  for (const auto& c : cases) {
    const Bytes rows = PicturePixels(c.encode(Quarters(64, 48, c.colours)), "art");
    ExpectQuarters(rows, kWhole, c.colours, c.tolerance, c.label);
  }
}

TEST(PictureScaling, QuartersStayInTheirCornersAtAnySize) {
  const struct {
    int width, height;
    PictureFit fit;
    Rectangle shown;
  } cases[] = {
      {318, 224, PictureFit::Cover, kWhole},       {318, 224, PictureFit::Letterbox, kWhole},
      {640, 120, PictureFit::Cover, kWhole},       {640, 120, PictureFit::Letterbox, {0, 82, 318, 60}},
      {90, 400, PictureFit::Cover, kWhole},        {90, 400, PictureFit::Letterbox, {134, 0, 50, 224}},
      {8, 8, PictureFit::Cover, kWhole},           {8, 8, PictureFit::Letterbox, {47, 0, 224, 224}},
      {1500, 1000, PictureFit::Cover, kWhole},     {1500, 1000, PictureFit::Letterbox, {0, 6, 318, 212}},
      {320, 230, PictureFit::Cover, kWhole},       {159, 112, PictureFit::Letterbox, kWhole},
  };
  for (const auto& c : cases) {
    const Bytes rows = PicturePixels(PngFile(Quarters(c.width, c.height, kColours)), "art.png", c.fit);
    ExpectQuarters(rows, c.shown, kColours, 1,
                   std::to_string(c.width) + " x " + std::to_string(c.height) +
                       (c.fit == PictureFit::Cover ? " cover" : " letterbox"));
  }
}

TEST(PictureScaling, LetterboxCentresThePictureBetweenBlackBars) {
  const struct {
    int width, height;
    Rectangle shown;
  } cases[] = {
      {636, 112, {0, 84, 318, 56}},    // half the width: bars above and below
      {100, 400, {131, 0, 56, 224}},   // tall: bars left and right
      {10, 10, {47, 0, 224, 224}},     // enlarged
      {318, 100, {0, 62, 318, 100}},   // no scaling, only bars
      {5000, 10, {0, 111, 318, 1}},    // a sliver still shows
      {159, 112, kWhole},              // exactly twice: no bars
  };
  for (const auto& c : cases) {
    const Bytes rows = PicturePixels(PngFile(Paint(c.width, c.height, [](int, int) { return kWhite; })), "art.png",
                                     PictureFit::Letterbox);
    const Rectangle& r = c.shown;
    int wrong = 0;
    for (int y = 0; y < kPictureHeight; ++y) {
      for (int x = 0; x < kPictureWidth; ++x) {
        const bool inside = x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height;
        // The picture's own edge stays white: it is not blurred into the bars.
        wrong += inside ? !Near(At(rows, x, y), kWhite, 1) : At(rows, x, y) != kBlack;
      }
    }
    EXPECT_EQ(wrong, 0) << c.width << " x " << c.height;
  }
}

TEST(PictureScaling, CoverKeepsTheCentreOfAWideAndOfATallPicture) {
  // Red, green and blue bands; only the green one is as wide as what
  // covering keeps, a few pixels to spare on either side.
  const struct {
    int width, height;
    int greenFrom, greenTo;  // along the long side
  } cases[] = {
      {1000, 100, 420, 580},    // enlarged 2.24 times, keeps 429..571
      {100, 1000, 455, 545},    // enlarged 3.18 times, keeps 465..535
      {4000, 400, 1700, 2300},  // shrunk to 0.56, keeps 1716..2284
  };
  for (const auto& c : cases) {
    const bool wide = c.width > c.height;
    const Bytes file = PngFile(Paint(c.width, c.height, [&](int x, int y) {
      const int along = wide ? x : y;
      return along < c.greenFrom ? kRed : along < c.greenTo ? kGreen : kBlue;
    }));
    const Bytes covered = PicturePixels(file, "art.png");
    int notGreen = 0;
    for (int y = 0; y < kPictureHeight; ++y)
      for (int x = 0; x < kPictureWidth; ++x) notGreen += !Near(At(covered, x, y), kGreen, 1);
    EXPECT_EQ(notGreen, 0) << c.width << " x " << c.height;

    // Shown whole instead, the picture keeps its red and blue ends.
    const Bytes boxed = PicturePixels(file, "art.png", PictureFit::Letterbox);
    const Rgba first = wide ? At(boxed, 0, 112) : At(boxed, 159, 0);
    const Rgba last = wide ? At(boxed, 317, 112) : At(boxed, 159, 223);
    EXPECT_TRUE(Near(first, kRed, 1)) << first;
    EXPECT_TRUE(Near(last, kBlue, 1)) << last;
  }
}

TEST(PictureScaling, CoverCutsEvenlyFromBothSides) {
  // Red left half, blue right half, enlarged 1.12 times: the colours meet
  // at the bitmap's middle, the blend on one side mirroring the other.
  const Bytes rows = PicturePixels(PngFile(Paint(2000, 200, [](int x, int) { return x < 1000 ? kRed : kBlue; })), "art.png");
  EXPECT_TRUE(Near(At(rows, 150, 100), kRed, 1));
  EXPECT_TRUE(Near(At(rows, 167, 100), kBlue, 1));
  for (int x = 150; x < 159; ++x) {
    const Rgba left = At(rows, x, 100);
    const Rgba right = At(rows, 317 - x, 100);
    EXPECT_TRUE(Near(left, Rgba{right.b, right.g, right.r}, 1)) << x << ": " << left << " against " << right;
  }
}

TEST(PictureScaling, ShrinkingMixesLightNotNumbers) {
  // Black and white pixels in turn, halved: half the light is sRGB 188 (a
  // blend of the stored numbers would give 128, too dark).
  const Bytes file = PngFile(Paint(636, 448, [](int x, int y) { return (x + y) % 2 ? kWhite : kBlack; }));
  for (const PictureFit fit : {PictureFit::Cover, PictureFit::Letterbox}) {
    const Bytes rows = PicturePixels(file, "art.png", fit);
    int wrong = 0;
    for (int y = 0; y < kPictureHeight; ++y)
      for (int x = 0; x < kPictureWidth; ++x) wrong += !Near(At(rows, x, y), Grey(188), 5);  // corners stray most
    EXPECT_EQ(wrong, 0);
  }
}

TEST(PictureScaling, APictureThatOnlyNeedsCroppingIsCopiedPixelForPixel) {
  const auto colourAt = [](int x, int y) {
    return Rgba{static_cast<std::uint8_t>(x * 3), static_cast<std::uint8_t>(y * 5), static_cast<std::uint8_t>(x ^ y)};
  };
  const struct {
    int width, height, left, top;
  } cases[] = {{954, 224, 318, 0}, {318, 1000, 0, 388}, {321, 224, 1, 0}};
  for (const auto& c : cases) {
    const Bytes rows = PicturePixels(PngFile(Paint(c.width, c.height, colourAt)), "art.png");
    int wrong = 0;
    for (int y = 0; y < kPictureHeight; ++y)
      for (int x = 0; x < kPictureWidth; ++x) wrong += At(rows, x, y) != colourAt(x + c.left, y + c.top);
    EXPECT_EQ(wrong, 0) << c.width << " x " << c.height;
  }
}

TEST(PictureAlpha, TransparentPixelsLieOverBlack) {
  // Thirds: opaque, half transparent, fully transparent.
  const auto thirds = [](Rgba opaque, Rgba half, Rgba clear) {
    half.a = 128;
    clear.a = 0;
    return Paint(kPictureWidth, kPictureHeight, [=](int x, int) { return x < 106 ? opaque : x < 212 ? half : clear; });
  };
  const FixturePicture colours = thirds(kRed, kWhite, kBlue);
  const FixturePicture greys = thirds(Grey(200), Grey(255), Grey(90));
  const struct {
    const char* label;
    Bytes file;
    Rgba shows[3];
  } cases[] = {
      {"PNG", PngFile(colours, 4), {kRed, Grey(128), kBlack}},
      {"PNG grey", PngFile(greys, 2), {Grey(200), Grey(128), kBlack}},
      {"TGA", TgaFile(colours, 4, true), {kRed, Grey(128), kBlack}},
      {"BMP", BmpFile(colours, 4), {kRed, Grey(128), kBlack}},
      {"GIF", GifFile(colours), {kRed, kWhite, kBlack}},  // a GIF pixel is either shown or not
  };
  for (const auto& c : cases) {
    const Bytes rows = PicturePixels(c.file, "art");
    for (int third = 0; third < 3; ++third) {
      const Rgba seen = At(rows, 53 + 106 * third, 112);
      EXPECT_EQ(seen, c.shows[third]) << c.label << ", third " << third << ": " << seen;
    }
  }
}

TEST(PictureFormats, APngWhoseFirstDataChunkIsEmptyDecodes) {
  // Empty chunks are allowed anywhere among the data chunks.
  Bytes png = PngFile(Quarters(64, 48, kColours));
  const Bytes emptyData = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
  const auto dataAt = std::search(png.begin(), png.end(), emptyData.begin() + 4, emptyData.begin() + 8) - 4;
  png.insert(dataAt, emptyData.begin(), emptyData.end());
  ExpectQuarters(PicturePixels(png, "art.png"), kWhole, kColours, 1, "PNG");
}

TEST(PictureRefusals, NameTheFileAndWhy) {
  const FixturePicture picture = Quarters(64, 48, kColours);
  const auto cut = [](Bytes file, std::size_t keep) {
    file.resize(keep);
    return file;
  };
  const Bytes png = PngFile(picture);
  const Bytes jpeg = JpegFile(picture);
  const auto markerAt = [](const Bytes& file, std::initializer_list<std::uint8_t> marker) {
    return static_cast<std::size_t>(std::search(file.begin(), file.end(), marker.begin(), marker.end()) - file.begin());
  };
  Bytes twelveBitJpeg = jpeg;
  twelveBitJpeg.at(markerAt(jpeg, {0xFF, 0xC0}) + 4) = 12;  // the frame's precision
  // A table whose 16 counts add up to 16 x 255 codes, after fill bytes and
  // a comment that holds the bytes of a table header.
  Bytes hostileJpeg = {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x04, 0xFF, 0xC4, 0xFF, 0xFF, 0xFF, 0xC4, 0x01, 0x13, 0x00};
  hostileJpeg.insert(hostileJpeg.end(), 16, 0xFF);
  hostileJpeg.insert(hostileJpeg.end(), jpeg.begin() + 2, jpeg.end());
  // The compressed pixels scrambled, their zlib header and checksum kept.
  Bytes damagedPng = png;
  const std::size_t dataAt = markerAt(png, {'I', 'D', 'A', 'T'}) + 4;
  for (std::size_t i = dataAt + 2; i < dataAt + *ReadBig(png, dataAt - 8, 4) - 4; ++i) damagedPng[i] ^= 0x5A;

  const struct {
    const char* name;
    Bytes file;
    std::string says;
  } cases[] = {
      {"empty.png", {}, "empty.png is empty, not a picture"},
      {"notes.txt", Bytes{'H', 'e', 'l', 'l', 'o', ' ', 't', 'h', 'e', 'r', 'e', '\n'},
       "notes.txt is not a picture pakwright reads (PNG, JPEG, BMP, GIF or TGA)"},
      {"art.png", cut(png, png.size() / 2),
       "art.png is cut short: its PNG data ends at offset " + std::to_string(png.size() / 2)},
      {"art.png", cut(png, png.size() - 12), "art.png is cut short: its PNG data ends at"},
      {"art.jpg", cut(jpeg, jpeg.size() - 300), "art.jpg is cut short: its JPEG data ends at"},
      {"art.jpg", cut(jpeg, 200), "art.jpg is cut short: its JPEG data ends at offset 200 (0xC8)"},
      {"art.bmp", cut(BmpFile(picture), 5000), "art.bmp is cut short: its BMP data ends at offset 5000"},
      {"art.tga", cut(TgaFile(picture, 3, false), 5000), "art.tga is cut short: its TGA data ends at offset 5000"},
      {"art.tga", cut(TgaFile(picture, 3, true), 300), "art.tga is cut short: its TGA data ends at offset 300"},
      {"art.gif", cut(GifFile(picture), 1500), "art.gif is cut short: its GIF data ends at offset 1500"},
      {"art.png", damagedPng, "art.png cannot be decoded as a PNG picture: "},
      {"art.jpg", hostileJpeg,
       "art.jpg cannot be decoded as a JPEG picture: its Huffman table at offset 14 (0xE) lists 4080 codes, more "
       "than the 256 there can be"},
      {"art.jpg", twelveBitJpeg, "art.jpg cannot be decoded as a JPEG picture: only JPEG pictures of 8 bits"},
      {"art.bmp", MakeBmp(318, 224, 8, 1), "art.bmp cannot be decoded as a BMP picture: run-length compressed"},
      {"art.bmp", MakeBmp(0, 224, 24), "art.bmp has no pixels (0 x 224)"},
      {"art.png", PngWithData(0, 224, 0), "art.png cannot be decoded as a PNG picture: it has no pixels"},
      {"huge.png", PngWithData(10000, 10000, 0),
       "huge.png is 10000 x 10000 pixels, 100000000 in all; pakwright takes pictures of at most 65536 pixels a side "
       "and 67108864 in all (8192 x 8192)"},
      {"huge.png", PngWithData(8192, 8193, 0), "huge.png is 8192 x 8193 pixels"},
      {"huge.png", PngWithData(65537, 16, 0), "huge.png is 65537 x 16 pixels"},
      {"huge.png", PngWithData(16, 65537, 0), "huge.png is 16 x 65537 pixels"},
      {"huge.png", PngWithData(20000000, 1, 0),
       "huge.png is too large: pakwright takes pictures of at most 65536 pixels a side"},
      {"bomb.png", PngWithData(1, 1, 8 << 20),
       "bomb.png cannot be decoded: its PNG data unpacks to more than a 1 x 1 picture needs"},
  };
  for (const auto& c : cases) {
    const std::string refusal = RefusalOf(c.file, c.name);
    EXPECT_TRUE(refusal.starts_with(c.says)) << refusal << "\n  expected: " << c.says;
  }
}

// The decoder must not take what a picture lacks from the one decoded
// before: a JPEG without Huffman tables once decoded as the previous JPEG,
// with that one's tables, though it is refused on its own.
TEST(PictureRefusals, AJpegWithoutHuffmanTablesIsRefusedAfterAnotherToo) {
  const Bytes jpeg = JpegFile(Quarters(16, 16, kColours));
  Bytes withoutTables;
  for (std::size_t at = 0; at < jpeg.size();) {
    const bool tables = at + 3 < jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] == 0xC4;
    if (tables) {
      at += 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
    } else {
      withoutTables.push_back(jpeg[at++]);
    }
  }
  const std::string alone = RefusalOf(withoutTables, "art.jpg");
  EXPECT_TRUE(alone.starts_with("art.jpg cannot be decoded as a JPEG picture")) << alone;
  PicturePixels(jpeg, "whole.jpg");
  EXPECT_EQ(RefusalOf(withoutTables, "art.jpg"), alone);
}

namespace {

// The file with a little-endian (BMP, GIF, TGA) or big-endian (JPEG) field
// of two or four bytes at `at` set to value.
Bytes WithField(Bytes file, std::size_t at, std::size_t width, std::uint32_t value, bool bigEndian = false) {
  for (std::size_t i = 0; i < width; ++i) {
    const std::size_t shift = 8 * (bigEndian ? width - 1 - i : i);
    file.at(at + i) = static_cast<std::uint8_t>(value >> shift);
  }
  return file;
}

std::size_t FrameAt(const Bytes& jpeg) {
  const Bytes frame = {0xFF, 0xC0};
  return static_cast<std::size_t>(std::search(jpeg.begin(), jpeg.end(), frame.begin(), frame.end()) - jpeg.begin());
}

// A JPEG that declares width x height: its frame says so, its scan holds
// the blocks of 16 x 16 pixels.
Bytes JpegDeclaring(int width, int height) {
  const Bytes jpeg = JpegFile(Quarters(16, 16, kColours));
  const std::size_t frame = FrameAt(jpeg);
  return WithField(WithField(jpeg, frame + 5, 2, static_cast<std::uint32_t>(height), true), frame + 7, 2,
                   static_cast<std::uint32_t>(width), true);
}

// A GIF of 8 x 8 pixels on a screen that declares width x height, with
// `padding` bytes after its end that the decoder never reads.
Bytes GifDeclaring(int width, int height, std::size_t padding = 0) {
  Bytes gif = WithField(WithField(GifFile(Quarters(8, 8, kColours)), 6, 2, static_cast<std::uint32_t>(width)), 8, 2,
                        static_cast<std::uint32_t>(height));
  gif.insert(gif.end(), padding, 0);
  return gif;
}

// A run-length TGA of 24 bits that declares width x height and holds six
// runs of 128 pixels: 43 bytes.
Bytes TinyTga(int width, int height) {
  Bytes tga(18, 0);
  tga[2] = 10;  // run-length, true colour
  tga = WithField(WithField(tga, 12, 2, static_cast<std::uint32_t>(width)), 14, 2, static_cast<std::uint32_t>(height));
  tga[16] = 24;
  for (int run = 0; run < 6; ++run) tga.insert(tga.end(), {0xFF, 1, 2, 3});
  tga.push_back(0);
  return tga;
}

}  // namespace

// A file smaller than the fewest bytes its format needs for the pixels it
// declares is refused from its header, before the decoder spends time and
// memory on pixels that are not there (it would fill them in with zeros or
// run past the end); the message gives what the file can hold and the
// declared size. A picture whose decoding would take more memory than
// pakwright allows is refused as soon as the decoder asks for it.
TEST(PictureRefusals, AHeaderDeclaringMoreThanTheFileOrTheMemoryHoldsIsRefused) {
  // What each format's byte can stand for at most: a pixel of one bit from
  // deflate's densest code, a bit for every 8 x 8 block, a 12-bit LZW code
  // for 4096 pixels, a bit a pixel, a run of 128 pixels in two bytes.
  const auto cutShort = [](const std::string& name, const char* format, const Bytes& file, std::size_t perByte) {
    return name + " is cut short: a " + format + " file of " + std::to_string(file.size()) + " bytes holds at most " +
           std::to_string(file.size() * perByte) + " pixels, and it declares 8192 x 8192 (67108864)";
  };
  const Bytes bmp = WithField(WithField(BmpFile(Quarters(8, 8, kColours)), 18, 4, 8192), 22, 4, 8192);
  const Bytes gif = GifDeclaring(8192, 8192);
  const Bytes jpeg = JpegDeclaring(8192, 8192);
  Bytes filled = jpeg;
  filled.insert(filled.begin(), 3, 0xFF);  // fill bytes the decoder passes over before its first marker
  const Bytes png = PngWithData(8192, 8192, 1000, 16, 6);
  // The header of the 535 KB picture of 16 bits a channel with alpha that
  // once took 1 GB: its data is dense enough, its decoding too costly.
  const Bytes deep = PngWithData(8192, 8192, std::size_t{16} << 20, 16, 6);
  ASSERT_GT(deep.size() * 8 * 1032, std::size_t{8192} * 8192) << "the deep PNG must pass the density check";

  const struct {
    const char* name;
    Bytes file;
    std::string says;
  } cases[] = {
      {"tiny.tga", TinyTga(4096, 13051),
       "tiny.tga is cut short: a TGA file of 43 bytes holds at most 2752 pixels, and it declares 4096 x 13051 "
       "(53456896)"},
      {"tiny.bmp", bmp, cutShort("tiny.bmp", "BMP", bmp, 8)},
      {"tiny.gif", gif, cutShort("tiny.gif", "GIF", gif, 2731)},
      {"tiny.jpg", jpeg, cutShort("tiny.jpg", "JPEG", jpeg, 512)},
      {"filled.jpg", filled, cutShort("filled.jpg", "JPEG", filled, 512)},
      {"tiny.png", png, cutShort("tiny.png", "PNG", png, 8256)},
      {"deep.png", deep,
       "deep.png is too large to decode: a 8192 x 8192 picture of this kind (PNG) takes more than the 224 MB "
       "pakwright allows for decoding a picture; a smaller one will do"},
      {"screen.gif", GifDeclaring(8000, 8000, 30000),
       "screen.gif is too large to decode: a 8000 x 8000 picture of this kind (GIF) takes more than the 224 MB "
       "pakwright allows for decoding a picture; a smaller one will do"},
  };
  for (const auto& c : cases) EXPECT_EQ(RefusalOf(c.file, c.name), c.says);
}

// Files packed as tightly as their encoders go stay well within what
// their format can hold, and decode.
TEST(PictureFormats, FlatPicturesPackedTightlyStillDecode) {
  const FixturePicture flat = Paint(1024, 1024, [](int, int) { return kGreen; });
  const struct {
    const char* label;
    Bytes file;
  } cases[] = {
      {"PNG", PngFile(flat, 1)},
      {"JPEG", JpegFile(flat)},
      {"TGA run-length", TgaFile(flat, 3, true)},
      {"GIF", GifFile(flat)},
  };
  for (const auto& c : cases) EXPECT_EQ(RefusalOf(c.file, "flat"), "") << c.label;
}
