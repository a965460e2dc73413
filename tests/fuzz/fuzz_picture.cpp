// Takes any bytes for the picture a patch maker gives pakwright: decoded,
// then scaled with both fits (a large picture with one), then made into
// the bitmap's rows. Each step either refuses or gives exactly the size it
// promises: a decoded picture within the pixel bounds, 318 x 224 pixels
// scaled, and rows of 956 bytes whose two padding bytes are zero. Any mismatch aborts with a line saying
// what differs; a hostile header that makes the decoder allocate beyond
// the fuzzer's memory limit is a finding too.
#include <optional>

#include "fuzz_require.h"
#include "patch/picture_resource.h"
#include "picture/picture.h"
#include "picture/picture_decoder.h"
#include "picture/picture_scaling.h"
#include "refusal.h"

namespace {

constexpr std::uint64_t kMostPixelsTheWholeWay = 1 << 20;

bool Holds(const RgbPicture& picture, int width, int height) {
  return picture.width == width && picture.height == height &&
         picture.pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteSpan file(data, size);
  std::optional<RgbPicture> decoded;
  try {
    decoded = DecodePicture(file, "picture");
  } catch (const Refusal&) {
    return 0;
  }
  Require(decoded->width > 0 && decoded->height > 0 && decoded->width <= kMaxPictureSide &&
              decoded->height <= kMaxPictureSide &&
              std::uint64_t(decoded->width) * std::uint64_t(decoded->height) <= kMaxPicturePixels,
          "a decoded picture is outside the bounds");
  Require(Holds(*decoded, decoded->width, decoded->height), "a decoded picture has other pixels than its size says");
  // Odd sizes show the whole picture, even ones cover. Large pictures are
  // scaled with that fit only, and not taken the whole way: decoding and
  // scaling them again took most of the time of the slowest inputs, and
  // the rows are made the same at any size.
  const PictureFit fit = size % 2 == 1 ? PictureFit::Letterbox : PictureFit::Cover;
  const bool large = std::uint64_t(decoded->width) * std::uint64_t(decoded->height) > kMostPixelsTheWholeWay;
  for (const PictureFit scaled : {PictureFit::Cover, PictureFit::Letterbox}) {
    if (large && scaled != fit) continue;
    Require(Holds(ScalePicture(*decoded, scaled, kPictureWidth, kPictureHeight), kPictureWidth, kPictureHeight),
            "a scaled picture is not 318 x 224");
  }
  if (large) return 0;

  // The whole way, as pakwright takes a picture; what decoded above must
  // not be refused now.
  std::optional<Bytes> rows;
  try {
    rows = PicturePixels(file, "picture", fit);
  } catch (const Refusal&) {
    Require(false, "a picture that decoded was refused");
  }
  Require(rows->size() == kPicturePixelSize, "the bitmap's rows have another size");
  for (std::size_t row = 0; row < kPictureHeight; ++row) {
    const std::size_t padding = row * kPictureRowSize + kPictureWidth * 3;
    Require((*rows)[padding] == 0 && (*rows)[padding + 1] == 0, "a row's padding is not zero");
  }
  return 0;
}
