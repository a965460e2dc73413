#pragma once
// What every seed program shares: `fuzz_<name>_seeds <dir> [more]` writes
// its seeds, built in code, as files into dir.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// The folder named first on the command line, made if need be; nothing
// (after a usage line) when the arguments are not `<dir>` and up to
// `optional` more.
inline std::optional<std::filesystem::path> SeedFolder(int argc, char** argv, const char* usage, int optional = 0) {
  if (argc < 2 || argc > 2 + optional) {
    std::fprintf(stderr, "usage: %s\n", usage);
    return std::nullopt;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  return dir;
}

inline void WriteSeed(const std::filesystem::path& dir, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
