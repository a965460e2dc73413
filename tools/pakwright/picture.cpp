/*
 * Takes the pixel rows out of a BMP file and finds where they belong in the program's bitmap
 * resource. Both read the same info header through ShapeAt, at offset 14 in a file and at 0 in a
 * resource, which has no file header. A file may store its rows in either direction and is turned
 * bottom-up; the resource must already have the one shape that is rewritten.
 */
#include "picture.h"

#include <algorithm>

#include "refusal.h"

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kUncompressed = 0;  // BI_RGB

struct BitmapShape {
  std::int32_t width;
  std::int32_t height;  // negative: rows run top-down
  std::uint32_t planes;
  std::uint32_t bitsPerPixel;
  std::uint32_t compression;
  std::uint32_t coloursUsed;
};

// Reads the info header at the given offset, or gives nothing when it is cut short. The field at
// 36 is the last of the 40 bytes, so once it can be read, the reads below cannot come back empty.
std::optional<BitmapShape> ShapeAt(ByteSpan bytes, std::size_t at) {
  const auto size = ReadLittle(bytes, at, 4);
  if (!size || *size < kInfoHeaderSize || !ReadLittle(bytes, at + 36, 4)) return std::nullopt;
  return BitmapShape{static_cast<std::int32_t>(*ReadLittle(bytes, at + 4, 4)),
                     static_cast<std::int32_t>(*ReadLittle(bytes, at + 8, 4)),
                     *ReadLittle(bytes, at + 12, 2),
                     *ReadLittle(bytes, at + 14, 2),
                     *ReadLittle(bytes, at + 16, 4),
                     *ReadLittle(bytes, at + 32, 4)};
}

std::string Describe(const BitmapShape& shape) {
  // Widened before the sign is turned, because the lowest 32-bit height has no positive
  // counterpart in 32 bits.
  std::string text = std::to_string(shape.width) + " x " + std::to_string(shape.height < 0 ? -static_cast<std::int64_t>(shape.height) : shape.height) +
                     ", " + std::to_string(shape.bitsPerPixel) + " bits per pixel";
  if (shape.compression != kUncompressed) text += ", compressed (method " + std::to_string(shape.compression) + ")";
  return text;
}

}  // namespace

Bytes PicturePixels(ByteSpan bmp, const std::string& name) {
  const std::string needed = "; a 318 x 224 picture of 24 bits per pixel, uncompressed, is needed";
  // "BM" read as a little-endian number. A file of fewer than two bytes gives no value, which also
  // counts as unequal.
  if (ReadLittle(bmp, 0, 2) != 0x4D42u) throw Refusal(name + " is not a BMP picture (no \"BM\" header)");
  const auto shape = ShapeAt(bmp, kFileHeaderSize);
  const auto pixelsAt = ReadLittle(bmp, 10, 4);
  if (!shape || !pixelsAt) throw Refusal(name + " is not a BMP picture (its header is cut short)");
  if (shape->width != kPictureWidth || (shape->height != kPictureHeight && shape->height != -kPictureHeight) ||
      shape->bitsPerPixel != 24 || shape->compression != kUncompressed || shape->planes != 1) {
    throw Refusal(name + " is " + Describe(*shape) + needed);
  }
  // The first test keeps the subtraction in the second from wrapping round.
  if (*pixelsAt > bmp.size() || bmp.size() - *pixelsAt < kPicturePixelSize) {
    throw Refusal(name + " is cut short: its pixels need " + std::to_string(kPicturePixelSize) + " bytes from offset " +
                  std::to_string(*pixelsAt) + ", the file has " + std::to_string(bmp.size()) + " bytes");
  }
  Bytes pixels(bmp.begin() + *pixelsAt, bmp.begin() + *pixelsAt + kPicturePixelSize);
  if (shape->height < 0) {
    // The program's bitmap runs bottom-up.
    for (std::size_t top = 0, bottom = kPictureHeight - 1; top < bottom; ++top, --bottom) {
      // Swaps whole rows from the outside in: 0 with 223 first, 111 with 112 last.
      std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(top * kPictureRowSize),
                       pixels.begin() + static_cast<std::ptrdiff_t>((top + 1) * kPictureRowSize),
                       pixels.begin() + static_cast<std::ptrdiff_t>(bottom * kPictureRowSize));
    }
  }
  return pixels;
}

std::size_t ResourcePixelsAt(ByteSpan resource) {
  const auto shape = ShapeAt(resource, 0);
  // A longer header or a colour table would push the pixels further back, so both are ruled out
  // and the answer is always 40.
  const bool fits = shape && *ReadLittle(resource, 0, 4) == kInfoHeaderSize && shape->width == kPictureWidth &&
                    shape->height == kPictureHeight && shape->bitsPerPixel == 24 &&
                    shape->compression == kUncompressed && shape->coloursUsed == 0 &&
                    resource.size() >= kInfoHeaderSize + kPicturePixelSize;
  if (!fits) {
    throw Refusal(std::string("the program's ") + kPictureResourceName + " resource is " +
                  (shape ? Describe(*shape) : std::string("damaged")) +
                  ", not the 318 x 224 bottom-up 24-bit bitmap pakwright rewrites");
  }
  return kInfoHeaderSize;
}
