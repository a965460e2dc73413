// fuzz_picture_seeds <dir>: the picture harness's seeds, small pictures in
// every format pakwright reads and in their variants (grey, alpha, palette
// transparency, run-length), at the bitmap's own size, smaller, and wider
// or taller than its shape.
#include <string>

#include "picture_fixture.h"
#include "seed_writer.h"

namespace {

constexpr Rgba kColours[4] = {{200, 30, 30, 255}, {30, 200, 30, 255}, {30, 30, 200, 128}, {240, 240, 20, 0}};

}  // namespace

int main(int argc, char** argv) {
  const auto folder = SeedFolder(argc, argv, "fuzz_picture_seeds <dir>");
  if (!folder) return 2;
  const std::filesystem::path& dir = *folder;

  const FixturePicture exact = Quarters(318, 224, kColours);
  const FixturePicture small = Quarters(7, 5, kColours);
  const FixturePicture wide = Quarters(90, 12, kColours);
  const FixturePicture tall = Quarters(9, 70, kColours);
  WriteSeed(dir, "exact.png", PngFile(exact));
  WriteSeed(dir, "small_grey.png", PngFile(small, 1));
  WriteSeed(dir, "small_grey_alpha.png", PngFile(small, 2));
  WriteSeed(dir, "wide_rgba.png", PngFile(wide, 4));
  WriteSeed(dir, "tall.jpg", JpegFile(tall));
  WriteSeed(dir, "small.jpg", JpegFile(small));
  WriteSeed(dir, "wide.bmp", BmpFile(wide));
  WriteSeed(dir, "small_alpha.bmp", BmpFile(small, 4));
  WriteSeed(dir, "tall.tga", TgaFile(tall));
  WriteSeed(dir, "wide_run_length.tga", TgaFile(wide, 3, true));
  WriteSeed(dir, "small_alpha_run_length.tga", TgaFile(small, 4, true));
  WriteSeed(dir, "wide.gif", GifFile(wide));
  WriteSeed(dir, "small.gif", GifFile(small));
  WriteSeed(dir, "png_without_data.png", PngWithData(4, 4, 0));
  return 0;
}
