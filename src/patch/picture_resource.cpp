/*
 * Checks that a bitmap resource has the one shape whose pixels can be rewritten in place, and
 * returns where they start. ShapeAt reads the header fields, ResourcePixelsAt compares them, and
 * Describe words a mismatch for the PeImageError it raises.
 */
#include "patch/picture_resource.h"

#include <cstdint>
#include <optional>
#include <string>

#include "patch/pe_resources.h"

namespace {

constexpr std::uint32_t kUncompressed = 0;  // BI_RGB

struct BitmapShape {
  std::int32_t width;
  std::int32_t height;  // negative: rows run top-down
  std::uint32_t planes;
  std::uint32_t bitsPerPixel;
  std::uint32_t compression;
  std::uint32_t coloursUsed;
};

std::optional<BitmapShape> ShapeAt(ByteSpan bytes, std::size_t at) {
  const auto size = ReadLittle(bytes, at, 4);
  // The read at 36 reaches the header's fortieth byte, so once it succeeds the unchecked reads
  // below do too.
  if (!size || *size < kInfoHeaderSize || !ReadLittle(bytes, at + 36, 4)) return std::nullopt;
  return BitmapShape{static_cast<std::int32_t>(*ReadLittle(bytes, at + 4, 4)),
                     static_cast<std::int32_t>(*ReadLittle(bytes, at + 8, 4)),
                     *ReadLittle(bytes, at + 12, 2),
                     *ReadLittle(bytes, at + 14, 2),
                     *ReadLittle(bytes, at + 16, 4),
                     *ReadLittle(bytes, at + 32, 4)};
}

std::string Describe(const BitmapShape& shape) {
  // Widened before negating, as the lowest 32-bit height has no positive counterpart.
  std::string text = std::to_string(shape.width) + " x " + std::to_string(shape.height < 0 ? -static_cast<std::int64_t>(shape.height) : shape.height) +
                     ", " + std::to_string(shape.bitsPerPixel) + " bits per pixel";
  if (shape.compression != kUncompressed) text += ", compressed (method " + std::to_string(shape.compression) + ")";
  return text;
}

}  // namespace

std::size_t ResourcePixelsAt(ByteSpan resource) {
  const auto shape = ShapeAt(resource, 0);
  // ShapeAt lets longer headers through so they can be described, but here the size must be
  // exactly 40. A height of -224, rows top-down, fails as well. The pixels need 956 * 224 = 214144
  // bytes behind the header.
  const bool fits = shape && *ReadLittle(resource, 0, 4) == kInfoHeaderSize && shape->width == kPictureWidth &&
                    shape->height == kPictureHeight && shape->bitsPerPixel == 24 &&
                    shape->compression == kUncompressed && shape->coloursUsed == 0 &&
                    resource.size() >= kInfoHeaderSize + kPicturePixelSize;
  if (!fits) {
    throw PeImageError(std::string("the program's ") + kPictureResourceName + " resource is " +
                       (shape ? Describe(*shape) : std::string("damaged")) +
                       ", not the 318 x 224 bottom-up 24-bit bitmap pakwright rewrites");
  }
  return kInfoHeaderSize;
}
