// fuzz_pe_stamp_seeds <dir> [form.exe]: the PE-stamping harness's seeds.
// Always the small executable the unit tests build (with the real picture
// size, and with a tiny picture that only the date fits); with form.exe,
// the real program whole, and its headers with only the resource section,
// which keeps the real resource tree but is a third of the size, so the
// fuzzer spends its time in the tree rather than copying code.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "patch/byte_view.h"
#include "pe_fixture.h"
#include "seed_writer.h"

namespace {

constexpr std::size_t kPeOffsetAt = 0x3C;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kResourceEntryAt[] = {96 + 2 * 8, 112 + 2 * 8};  // PE32, PE32+

// The headers and the section that holds the resource directory, which
// moves to right behind them; every other section keeps its addresses but
// no bytes in the file. Nothing when the file is not what this expects.
std::optional<Bytes> ResourcesOnly(const Bytes& exe) {
  const auto pe = ReadLittle(exe, kPeOffsetAt, 4);
  if (!pe) return std::nullopt;
  const std::size_t coff = *pe + 4;
  const auto sections = ReadLittle(exe, coff + 2, 2);
  const auto optionalSize = ReadLittle(exe, coff + 16, 2);
  const auto magic = ReadLittle(exe, coff + 20, 2);
  if (!sections || !optionalSize || !magic || (*magic != 0x10B && *magic != 0x20B)) return std::nullopt;
  const auto resourceRva = ReadLittle(exe, coff + 20 + kResourceEntryAt[*magic == 0x20B], 4);
  const std::size_t table = coff + 20 + *optionalSize;
  const auto headersEnd = ReadLittle(exe, table + 20, 4);  // the first section's bytes
  if (!resourceRva || !headersEnd || *headersEnd > exe.size()) return std::nullopt;

  Bytes out(exe.begin(), exe.begin() + *headersEnd);
  bool kept = false;
  for (std::size_t i = 0; i < *sections; ++i) {
    const std::size_t at = table + i * kSectionHeaderSize;
    const auto address = ReadLittle(out, at + 12, 4);
    const auto virtualSize = ReadLittle(out, at + 8, 4);
    const auto rawSize = ReadLittle(out, at + 16, 4);
    const auto rawAt = ReadLittle(out, at + 20, 4);
    if (!address || !virtualSize || !rawSize || !rawAt) return std::nullopt;
    const bool holdsResources = *resourceRva >= *address && *resourceRva < *address + *virtualSize;
    if (holdsResources && !kept && *rawAt <= exe.size() && exe.size() - *rawAt >= *rawSize) {
      PutLittle(out, at + 20, 4, static_cast<std::uint32_t>(out.size()));
      out.insert(out.end(), exe.begin() + *rawAt, exe.begin() + *rawAt + *rawSize);
      kept = true;
    } else {
      PutLittle(out, at + 16, 4, 0);
      PutLittle(out, at + 20, 4, 0);
    }
  }
  if (!kept) return std::nullopt;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const auto folder = SeedFolder(argc, argv, "fuzz_pe_stamp_seeds <dir> [form.exe]", 1);
  if (!folder) return 2;
  const std::filesystem::path& dir = *folder;

  WriteSeed(dir, "fixture", MakePeFixture().bytes);
  PeFixtureOptions tiny;
  tiny.width = 2;
  tiny.height = 2;
  WriteSeed(dir, "fixture_tiny_picture", MakePeFixture(tiny).bytes);

  if (argc == 3) {
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "fuzz_pe_stamp_seeds: cannot read %s\n", argv[2]);
      return 1;
    }
    const Bytes exe{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    WriteSeed(dir, "form_exe", exe);
    if (const auto compact = ResourcesOnly(exe)) {
      WriteSeed(dir, "form_exe_resources_only", *compact);
    } else {
      std::fprintf(stderr, "fuzz_pe_stamp_seeds: %s has no resource section to keep\n", argv[2]);
      return 1;
    }
  }
  return 0;
}
