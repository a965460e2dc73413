#pragma once
// A picture as plain pixels, between decoding and the program's bitmap:
// rows top-down, three bytes a pixel (red, green, blue), no padding.

#include "patch/byte_view.h"

struct RgbPicture {
  int width = 0;
  int height = 0;
  Bytes pixels;  // width * height * 3 bytes
};
