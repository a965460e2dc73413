#pragma once
// A picture as plain pixels, between decoding and the program's bitmap:
// rows top-down, three bytes a pixel (red, green, blue), no padding.

#include <cstddef>
#include <cstdint>
#include <memory>

// The pixels' bytes in one block: made here, zeroed, or the decoder's own
// block taken over as it is, so that a large picture is never held twice.
// Copies share the block; nothing changes it once it is handed on.
class PixelBlock {
 public:
  PixelBlock() = default;
  explicit PixelBlock(std::size_t size) : block_(new std::uint8_t[size]()), size_(size) {}
  // The first size bytes of block, freed with release.
  PixelBlock(std::uint8_t* block, std::size_t size, void (*release)(void*)) : block_(block, release), size_(size) {}

  std::uint8_t* data() const { return block_.get(); }
  std::size_t size() const { return size_; }
  std::uint8_t& operator[](std::size_t at) const { return block_[at]; }

 private:
  std::shared_ptr<std::uint8_t[]> block_;
  std::size_t size_ = 0;
};

struct RgbPicture {
  int width = 0;
  int height = 0;
  PixelBlock pixels;  // width * height * 3 bytes
};
