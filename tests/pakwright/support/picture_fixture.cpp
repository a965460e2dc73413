/*
 * Turns pixels into complete encoded files held in memory. Pixels are filled in by a colour
 * callback, then flattened to the channel count a format wants and passed to stb_image_write,
 * whose output callback collects the bytes. GIF is assembled by hand, its LZW stream included, and
 * so is a PNG whose header and data size are chosen independently; that one borrows only the
 * library's zlib compressor. Failures of the library's writers and too many GIF colours surface as
 * std::runtime_error.
 */
#include "picture_fixture.h"

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// The library may deliver a file in several pieces, so each is added at the end; context must
// point to the Bytes that Written passes as file.
void Append(void* context, void* data, int size) {
  auto& bytes = *static_cast<Bytes*>(context);
  const auto* from = static_cast<const std::uint8_t*>(data);
  bytes.insert(bytes.end(), from, from + size);
}

// The picture's pixels with `channels` bytes each, as stb_image_write takes them.
std::vector<std::uint8_t> Packed(const FixturePicture& picture, int channels) {
  std::vector<std::uint8_t> packed;
  for (const Rgba& p : picture.pixels) {
    const std::uint8_t all[4] = {p.r, p.g, p.b, p.a};
    if (channels == 1 || channels == 2) packed.push_back(p.r);
    if (channels == 2) packed.push_back(p.a);
    // Takes the first 3 or 4 of r, g, b, a, so with 3 channels alpha is dropped.
    if (channels >= 3) packed.insert(packed.end(), all, all + channels);
  }
  return packed;
}

// Runs one of stb_image_write's writers into bytes.
template <typename Writer>
Bytes Written(const Writer& write) {
  Bytes file;
  if (!write(&file)) throw std::runtime_error("stb_image_write failed");
  return file;
}

void PutBig(Bytes& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Bitwise CRC-32 as PNG uses it, over the bytes from `from` to the end. 0u - (crc & 1) is all ones
// when the low bit is set and zero otherwise, so the polynomial is mixed in without a branch.
std::uint32_t Crc32(const Bytes& bytes, std::size_t from) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void PutChunk(Bytes& png, const char* type, const Bytes& data) {
  PutBig(png, static_cast<std::uint32_t>(data.size()));
  // The checksum covers type and data but not the length, so its start is noted once the length is
  // in.
  const std::size_t typeAt = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBig(png, Crc32(png, typeAt));
}

void PutLittle16(Bytes& bytes, int value) {
  bytes.push_back(static_cast<std::uint8_t>(value));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// LZW codes of 9 bits, each pixel a literal, with a clear code before the
// table would grow: the simplest stream every decoder reads.
Bytes GifPixelData(const std::vector<std::uint8_t>& indices) {
  constexpr unsigned kClear = 256, kEnd = 257, kLiteralsPerClear = 254;
  Bytes packed;
  std::uint32_t bits = 0;
  int count = 0;
  auto put = [&](unsigned code) {
    // Codes go in lowest bit first. At most 7 bits wait here, so 9 more always fit. The opening
    // clear code 256 emits 0x00 and leaves one bit set; a literal 5 then makes 1 | 5 << 1 = 11,
    // emitted as 0x0B with 2 bits left over.
    bits |= code << count;
    for (count += 9; count >= 8; count -= 8, bits >>= 8) packed.push_back(static_cast<std::uint8_t>(bits));
  };
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // A decoder adds an entry for each literal after the first, from 258 on: 254 literals reach
    // entry 510, so codes stay 9 bits wide.
    if (i % kLiteralsPerClear == 0) put(kClear);
    put(indices[i]);
  }
  put(kEnd);
  if (count > 0) packed.push_back(static_cast<std::uint8_t>(bits));

  Bytes blocks{8};  // the minimum code size
  // A block's size is a single byte, so 600 packed bytes become blocks of 255, 255 and 90; a block
  // of size 0 ends the data.
  for (std::size_t at = 0; at < packed.size(); at += 255) {
    const std::size_t size = std::min<std::size_t>(255, packed.size() - at);
    blocks.push_back(static_cast<std::uint8_t>(size));
    blocks.insert(blocks.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                  packed.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
  blocks.push_back(0);
  return blocks;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Rgba& colour) {
  return out << "(" << int{colour.r} << ", " << int{colour.g} << ", " << int{colour.b} << ", " << int{colour.a} << ")";
}

FixturePicture Paint(int width, int height, const std::function<Rgba(int x, int y)>& colourAt) {
  FixturePicture picture{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.pixels.push_back(colourAt(x, y));
  return picture;
}

FixturePicture Quarters(int width, int height, const Rgba (&colours)[4]) {
  // Odd sizes give the extra row or column to the bottom or right: at width 5, columns 0 and 1 are
  // left, 2 to 4 right.
  return Paint(width, height, [&](int x, int y) { return colours[(y >= height / 2) * 2 + (x >= width / 2)]; });
}

Bytes PngFile(const FixturePicture& picture, int channels) {
  const auto packed = Packed(picture, channels);
  return Written([&](Bytes* file) {
    return stbi_write_png_to_func(Append, file, picture.width, picture.height, channels, packed.data(),
                                  picture.width * channels);
  });
}

Bytes JpegFile(const FixturePicture& picture) {
  const auto packed = Packed(picture, 3);
  return Written([&](Bytes* file) {
    return stbi_write_jpg_to_func(Append, file, picture.width, picture.height, 3, packed.data(), 100);
  });
}

Bytes BmpFile(const FixturePicture& picture, int channels) {
  const auto packed = Packed(picture, channels);
  return Written([&](Bytes* file) {
    return stbi_write_bmp_to_func(Append, file, picture.width, picture.height, channels, packed.data());
  });
}

Bytes TgaFile(const FixturePicture& picture, int channels, bool runLength) {
  const auto packed = Packed(picture, channels);
  // A global of the library that outlasts the call, so it is set every time, false included.
  stbi_write_tga_with_rle = runLength;
  return Written([&](Bytes* file) {
    return stbi_write_tga_to_func(Append, file, picture.width, picture.height, channels, packed.data());
  });
}

Bytes GifFile(const FixturePicture& picture) {
  constexpr std::uint8_t kTransparent = 255;
  std::map<std::uint32_t, std::uint8_t> palette;
  std::vector<std::uint8_t> indices;
  bool transparent = false;
  for (const Rgba& p : picture.pixels) {
    // Handled before the palette, so colours of transparent pixels take no entry.
    if (p.a < 128) {
      indices.push_back(kTransparent);
      transparent = true;
      continue;
    }
    // Alpha is left out of the key: opaque enough pixels that differ only in alpha share an entry.
    const std::uint32_t key = static_cast<std::uint32_t>(p.r) << 16 | p.g << 8 | p.b;
    // A new colour gets the next index; for one already present emplace changes nothing and
    // returns the old entry.
    const auto found = palette.emplace(key, static_cast<std::uint8_t>(palette.size())).first;
    // The 255 allowed colours take indices 0 to 254, which keeps 255 free for transparency.
    if (palette.size() > kTransparent) throw std::runtime_error("more colours than a GIF holds");
    indices.push_back(found->second);
  }

  Bytes gif{'G', 'I', 'F', '8', '9', 'a'};
  PutLittle16(gif, picture.width);
  PutLittle16(gif, picture.height);
  gif.insert(gif.end(), {0xF7, 0, 0});  // a table of 256 colours follows
  Bytes table(256 * 3, 0);
  for (const auto& [key, index] : palette) {
    for (int c = 0; c < 3; ++c) table[index * 3 + c] = static_cast<std::uint8_t>(key >> (16 - 8 * c));
  }
  gif.insert(gif.end(), table.begin(), table.end());
  // The graphic control extension applies to the image after it, so it must precede the image
  // descriptor.
  if (transparent) gif.insert(gif.end(), {0x21, 0xF9, 4, 1, 0, 0, kTransparent, 0});
  gif.insert(gif.end(), {0x2C, 0, 0, 0, 0});
  PutLittle16(gif, picture.width);
  PutLittle16(gif, picture.height);
  gif.push_back(0);
  const Bytes data = GifPixelData(indices);
  gif.insert(gif.end(), data.begin(), data.end());
  gif.push_back(0x3B);
  return gif;
}

// dataSize is not checked against width, height or depth, so header and data can disagree.
Bytes PngWithData(int width, int height, std::size_t dataSize, int bitDepth, int colourType) {
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBig(header, static_cast<std::uint32_t>(width));
  PutBig(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {static_cast<std::uint8_t>(bitDepth), static_cast<std::uint8_t>(colourType), 0, 0, 0});
  PutChunk(png, "IHDR", header);
  if (dataSize > 0) {
    std::vector<std::uint8_t> zeros(dataSize, 0);
    int size = 0;
    std::uint8_t* packed = stbi_zlib_compress(zeros.data(), static_cast<int>(zeros.size()), &size, 5);
    PutChunk(png, "IDAT", Bytes(packed, packed + size));
    // The compressor's buffer belongs to the caller and is released once PutChunk has copied it.
    std::free(packed);
  }
  PutChunk(png, "IEND", {});
  return png;
}
