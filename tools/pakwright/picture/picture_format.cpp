#include "picture/picture_format.h"

#include <string_view>

namespace {

struct Format {
  PictureFormat format;
  const char* name;
  // The most pixels one byte of the file can stand for.
  std::uint64_t pixelsPerByte;
};

constexpr Format kFormats[] = {
    // One bit a pixel, unpacked from deflate data, whose densest code
    // gives its longest match, 258 bytes, for two bits: 1032 bytes a byte.
    {PictureFormat::Png, "PNG", 8 * 1032},
    // Every 8 x 8 block takes at least one bit, the code of its first
    // (DC) coefficient; the decoder would fill what is missing with zeros.
    {PictureFormat::Jpeg, "JPEG", 64 * 8},
    // An LZW code of at most 12 bits stands for at most 4096 pixels.
    {PictureFormat::Gif, "GIF", (4096 * 8 + 11) / 12},
    // Uncompressed (the decoder refuses run-length BMPs), one bit a pixel.
    {PictureFormat::Bmp, "BMP", 8},
    // A run of 128 pixels of one byte each, in two bytes.
    {PictureFormat::Tga, "TGA", 64},
};

const Format& Of(PictureFormat format) {
  for (const Format& entry : kFormats) {
    if (entry.format == format) return entry;
  }
  return kFormats[0];
}

}  // namespace

PictureFormat FormatOf(ByteSpan file) {
  const std::string_view start(reinterpret_cast<const char*>(file.data()), file.size());
  if (start.starts_with("\x89PNG\r\n\x1a\n")) return PictureFormat::Png;
  if (start.starts_with("GIF8")) return PictureFormat::Gif;
  if (start.starts_with("BM")) return PictureFormat::Bmp;
  // The JPEG decoder takes any number of fill bytes before its first marker.
  const std::size_t marker = start.find_first_not_of('\xFF');
  if (marker > 0 && marker != std::string_view::npos && start[marker] == '\xD8') return PictureFormat::Jpeg;
  return PictureFormat::Tga;
}

const char* FormatName(PictureFormat format) { return Of(format).name; }

std::uint64_t MostPixelsIn(PictureFormat format, std::uint64_t fileSize) {
  return Of(format).pixelsPerByte * fileSize;
}
