// web-bench-inputs: writes the large patch of the benchmarks and its
// target, for the page's benchmark (web-bench.sh) and pakwright to apply;
// and the 16 MB pair of the diff's benchmark that grows by 0.5 MB, for the
// maker's page and pakwright make.
//
//   web-bench-inputs folder   ->  folder/fix.ips, folder/game.bin,
//                                 folder/original.bin, folder/modified.bin

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>

#include "diff_cases.h"
#include "large_patch.h"

namespace {

bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: web-bench-inputs folder\n", stderr);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::mt19937 random(2016);
  const LargePatch patch = MakeLargePatch(random);
  if (!WriteFile(folder / "fix.ips", patch.bytes) || !WriteFile(folder / "game.bin", MakeLargeTarget(random))) {
    std::fprintf(stderr, "web-bench-inputs: cannot write into %s\n", argv[1]);
    return 1;
  }
  for (const Case& pair : MakeCases()) {
    if (!std::string_view(pair.name).starts_with("all mixed")) continue;
    if (!WriteFile(folder / "original.bin", pair.original) || !WriteFile(folder / "modified.bin", pair.modified)) {
      std::fprintf(stderr, "web-bench-inputs: cannot write into %s\n", argv[1]);
      return 1;
    }
    std::printf("the maker's pair: %s\n", pair.name);
  }
  std::printf("%d records (%d runs), %.1f MB of record writes from a %.1f MB payload, %.1f MB target\n",
              kLargePatchRecords, patch.runs, static_cast<double>(patch.writtenBytes) / 1e6,
              static_cast<double>(patch.bytes.size()) / 1e6, static_cast<double>(kLargeTargetSize) / 1e6);
  return 0;
}
