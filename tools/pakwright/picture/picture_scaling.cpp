#include "picture/picture_scaling.h"

#include <algorithm>
#include <cmath>
#include <new>

// Compiled here, with its defaults; as for stb_image, its warnings stay out
// of ours.
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

namespace {

constexpr int kChannels = 3;

std::size_t At(int x, int y, int width) {
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * kChannels;
}

RgbPicture Black(int width, int height) { return {width, height, PixelBlock(At(0, height, width))}; }

// Copies width x height pixels of `from` at (fromX, fromY) onto `to` at (toX, toY).
void CopyRectangle(const RgbPicture& from, int fromX, int fromY, RgbPicture& to, int toX, int toY, int width,
                   int height) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = from.pixels.data() + At(fromX, fromY + y, from.width);
    std::copy(row, row + width * kChannels, to.pixels.data() + At(toX, toY + y, to.width));
  }
}

stbir_filter FilterFor(double scale) { return scale >= 1 ? STBIR_FILTER_CATMULLROM : STBIR_FILTER_MITCHELL; }

// The resampler fails only when it cannot have its working memory.
void CheckResampled(int done) {
  if (!done) throw std::bad_alloc();
}

RgbPicture Cover(const RgbPicture& picture, int width, int height) {
  RgbPicture covered = Black(width, height);
  const double scale = std::max(static_cast<double>(width) / picture.width, static_cast<double>(height) / picture.height);
  if (scale == 1) {
    CopyRectangle(picture, (picture.width - width) / 2, (picture.height - height) / 2, covered, 0, 0, width, height);
    return covered;
  }
  // Only the centred region that covers the bitmap is resampled; the filter
  // still reads the real pixels just outside it.
  const auto shiftX = static_cast<float>((picture.width * scale - width) / 2);
  const auto shiftY = static_cast<float>((picture.height * scale - height) / 2);
  CheckResampled(stbir_resize_subpixel(picture.pixels.data(), picture.width, picture.height, 0, covered.pixels.data(),
                                       width, height, 0, STBIR_TYPE_UINT8, kChannels, STBIR_ALPHA_CHANNEL_NONE, 0,
                                       STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, FilterFor(scale), FilterFor(scale),
                                       STBIR_COLORSPACE_SRGB, nullptr, static_cast<float>(scale),
                                       static_cast<float>(scale), shiftX, shiftY));
  return covered;
}

RgbPicture Letterbox(const RgbPicture& picture, int width, int height) {
  RgbPicture boxed = Black(width, height);
  const double scale = std::min(static_cast<double>(width) / picture.width, static_cast<double>(height) / picture.height);
  const int innerWidth = std::clamp(static_cast<int>(std::lround(picture.width * scale)), 1, width);
  const int innerHeight = std::clamp(static_cast<int>(std::lround(picture.height * scale)), 1, height);
  const int left = (width - innerWidth) / 2;
  const int top = (height - innerHeight) / 2;
  if (innerWidth == picture.width && innerHeight == picture.height) {
    CopyRectangle(picture, 0, 0, boxed, left, top, innerWidth, innerHeight);
    return boxed;
  }
  CheckResampled(stbir_resize(picture.pixels.data(), picture.width, picture.height, 0,
                              boxed.pixels.data() + At(left, top, width), innerWidth, innerHeight, width * kChannels,
                              STBIR_TYPE_UINT8, kChannels, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                              STBIR_EDGE_CLAMP, FilterFor(static_cast<double>(innerWidth) / picture.width),
                              FilterFor(static_cast<double>(innerHeight) / picture.height), STBIR_COLORSPACE_SRGB,
                              nullptr));
  return boxed;
}

}  // namespace

RgbPicture ScalePicture(const RgbPicture& picture, PictureFit fit, int width, int height) {
  if (picture.width == width && picture.height == height) return picture;
  return fit == PictureFit::Cover ? Cover(picture, width, height) : Letterbox(picture, width, height);
}
