#pragma once
// Pictures built in code, in every format pakwright takes, so that each
// case and what it must give stand side by side.

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "patch/byte_view.h"

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Rgba& colour);  // for test messages
};

// width x height pixels, rows top-down.
struct FixturePicture {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;
};

FixturePicture Paint(int width, int height, const std::function<Rgba(int x, int y)>& colourAt);
// Four colours, one to a quarter: top-left, top-right, bottom-left, bottom-right.
FixturePicture Quarters(int width, int height, const Rgba (&colours)[4]);

// channels: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA (grey is taken from red).
Bytes PngFile(const FixturePicture& picture, int channels = 3);
Bytes JpegFile(const FixturePicture& picture);  // quality 100
Bytes BmpFile(const FixturePicture& picture, int channels = 3);
Bytes TgaFile(const FixturePicture& picture, int channels = 3, bool runLength = false);
// Up to 255 colours; a pixel with alpha below 128 takes the transparent index.
Bytes GifFile(const FixturePicture& picture);

// A PNG of the given header (8-bit RGB unless told otherwise) whose data
// inflates to `dataSize` zero bytes, however many its size needs;
// `dataSize` 0 leaves the data out.
Bytes PngWithData(int width, int height, std::size_t dataSize, int bitDepth = 8, int colourType = 2);
