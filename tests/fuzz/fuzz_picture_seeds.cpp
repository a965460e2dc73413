// fuzz_picture_seeds <dir>: the picture harness's seeds, small pictures in
// every format pakwright reads and in their variants (grey, alpha, palette
// transparency, run-length), at the bitmap's own size, smaller, and wider
// or taller than its shape.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "picture_fixture.h"

namespace {

void Write(const std::filesystem::path& dir, const std::string& name, const Bytes& bytes) {
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

constexpr Rgba kColours[4] = {{200, 30, 30, 255}, {30, 200, 30, 255}, {30, 30, 200, 128}, {240, 240, 20, 0}};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_picture_seeds <dir>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);

  const FixturePicture exact = Quarters(318, 224, kColours);
  const FixturePicture small = Quarters(7, 5, kColours);
  const FixturePicture wide = Quarters(90, 12, kColours);
  const FixturePicture tall = Quarters(9, 70, kColours);
  Write(dir, "exact.png", PngFile(exact));
  Write(dir, "small_grey.png", PngFile(small, 1));
  Write(dir, "small_grey_alpha.png", PngFile(small, 2));
  Write(dir, "wide_rgba.png", PngFile(wide, 4));
  Write(dir, "tall.jpg", JpegFile(tall));
  Write(dir, "small.jpg", JpegFile(small));
  Write(dir, "wide.bmp", BmpFile(wide));
  Write(dir, "small_alpha.bmp", BmpFile(small, 4));
  Write(dir, "tall.tga", TgaFile(tall));
  Write(dir, "wide_run_length.tga", TgaFile(wide, 3, true));
  Write(dir, "small_alpha_run_length.tga", TgaFile(small, 4, true));
  Write(dir, "wide.gif", GifFile(wide));
  Write(dir, "small.gif", GifFile(small));
  Write(dir, "png_without_data.png", PngWithData(4, 4, 0));
  return 0;
}
