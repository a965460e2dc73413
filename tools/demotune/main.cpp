// Writes the demo tune to the file named by its one argument.
#include <cstdio>
#include <vector>

#include "demo_tune.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demotune OUTPUT.xm\n");
    return 2;
  }
  const std::vector<std::uint8_t> bytes = DemoTuneBytes();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
