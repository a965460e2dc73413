/*
 * Turns a picture of any size into the program's bitmap rows: decoded, scaled, then flipped and
 * reordered.
 */
#include "picture/picture.h"

#include "picture/picture_decoder.h"

Bytes PicturePixels(ByteSpan pictureFile, const std::string& name, PictureFit fit) {
  const RgbPicture picture = ScalePicture(DecodePicture(pictureFile, name), fit, kPictureWidth, kPictureHeight);
  Bytes rows(kPicturePixelSize, 0);
  for (std::size_t y = 0; y < kPictureHeight; ++y) {
    const std::uint8_t* from = picture.pixels.data() + y * kPictureWidth * 3;
    // The top row, y = 0, lands in row 223; its last two bytes stay zero as padding.
    std::uint8_t* to = rows.data() + (kPictureHeight - 1 - y) * kPictureRowSize;
    for (std::size_t x = 0; x < kPictureWidth; ++x, from += 3, to += 3) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    }
  }
  return rows;
}
