// cost-bench: pakwright on inputs built to cost the most, each command run
// as a program of its own: wall time and peak memory against the goals.
//
//   apply:    4,000,000 overlapping one-byte records (a 24 MB patch) on a
//             1 MB target; goal at most 1 s.
//   picture:  a 43-byte run-length TGA that declares 4096 x 13051 pixels;
//             refused, goal at most 10 ms. An 8192 x 8192 PNG of 16 bits a
//             channel with alpha, and pictures near the largest of their
//             kind that decode (pakwright make --picture); goal: peak
//             memory at most the files given plus 256 MB.
//
// Usage: cost-bench [folder] [pakwright]  (default: the system's temporary
// folder, and the pakwright of this build). Each time is the median of
// three runs, each peak the largest.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "ips_builder.h"
#include "pe_fixture.h"
#include "program_cost.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 3;
constexpr double kMegabyte = 1024.0 * 1024.0;

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void PutBig(Bytes& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(Bytes& png, const char* type, const Bytes& data) {
  PutBig(png, static_cast<std::uint32_t>(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  png.insert(png.end(), typed.begin(), typed.end());
  PutBig(png, stbiw__crc32(typed.data(), static_cast<int>(typed.size())));
}

// A PNG of 16 bits a channel with alpha: bands of colour, one to a row.
Bytes DeepPng(int width, int height) {
  Bytes raw;
  raw.reserve(static_cast<std::size_t>(height) * (1 + static_cast<std::size_t>(width) * 8));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const std::uint8_t level = static_cast<std::uint8_t>(y * 7);
    const std::uint8_t pixel[8] = {level, level, static_cast<std::uint8_t>(255 - level), 0, 128, 0, 255, 255};
    for (int x = 0; x < width; ++x) raw.insert(raw.end(), pixel, pixel + 8);
  }
  int packedSize = 0;
  unsigned char* packed = stbi_zlib_compress(raw.data(), static_cast<int>(raw.size()), &packedSize, 8);
  Bytes header;
  PutBig(header, static_cast<std::uint32_t>(width));
  PutBig(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {16, 6, 0, 0, 0});
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", Bytes(packed, packed + packedSize));
  PutChunk(png, "IEND", {});
  STBIW_FREE(packed);
  return png;
}

// A photo-like JPEG: smooth light with some grain, as stb_image_write
// stores it at quality 90 (colour at half resolution).
Bytes Photo(int width, int height) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      const int grain = static_cast<int>(random() % 16);
      p[0] = static_cast<std::uint8_t>(x * 255 / width / 2 + grain);
      p[1] = static_cast<std::uint8_t>(y * 255 / height / 2 + grain);
      p[2] = static_cast<std::uint8_t>(96 + grain);
    }
  }
  Bytes jpeg;
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        auto& out = *static_cast<Bytes*>(context);
        out.insert(out.end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &jpeg, width, height, 3, rgb.data(), 90);
  return jpeg;
}

// A run-length TGA of 24 bits declaring width x height, holding six runs.
Bytes TinyTga(int width, int height) {
  Bytes tga(18, 0);
  tga[2] = 10;
  tga[12] = static_cast<std::uint8_t>(width);
  tga[13] = static_cast<std::uint8_t>(width >> 8);
  tga[14] = static_cast<std::uint8_t>(height);
  tga[15] = static_cast<std::uint8_t>(height >> 8);
  tga[16] = 24;
  for (int run = 0; run < 6; ++run) tga.insert(tga.end(), {0xFF, 1, 2, 3});
  tga.push_back(0);
  return tga;
}

struct Case {
  std::string name;
  std::vector<fs::path> files;  // what the command is given
  std::vector<std::string> command;
  int exitCode;                          // what it must end with
  std::function<void()> before;          // run before every round
  double mostSeconds = 0;                // a goal on the time, or none
  bool memoryGoal = false;               // the files plus 256 MB
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], kMeasureFlag) == 0) return MeasureMain(argc, argv);
  const fs::path folder = (argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path()) / "form-cost-bench";
  const std::string pakwright = argc > 2 ? argv[2] : PAKWRIGHT_PATH;
  fs::remove_all(folder);
  fs::create_directories(folder);
  const auto at = [&](const char* name) { return folder / name; };

  std::mt19937 random(21);
  {
    IpsBuilder overlapping;
    for (int i = 0; i < 4000000; ++i) {
      overlapping.Plain(random() % (1 << 20), Bytes{static_cast<std::uint8_t>(random())});
    }
    WriteFile(at("overlapping.ips"), overlapping.End());
    Bytes target(1 << 20);
    for (auto& byte : target) byte = static_cast<std::uint8_t>(random());
    WriteFile(at("target.original"), target);
  }
  WriteFile(at("form.exe"), MakePeFixture().bytes);
  WriteFile(at("fix.ips"), IpsBuilder().Plain(0, Bytes{1}).End());
  WriteFile(at("tiny.tga"), TinyTga(4096, 13051));
  WriteFile(at("deep.png"), DeepPng(8192, 8192));
  WriteFile(at("deep-3800.png"), DeepPng(3800, 3800));
  WriteFile(at("photo.jpg"), Photo(7000, 6000));

  const auto make = [&](const char* picture) {
    return std::vector<std::string>{pakwright, "make", "--program", at("form.exe").string(), "--ips",
                                    at("fix.ips").string(), "--picture", at(picture).string(), "--date",
                                    "12/25/2026 9:30:00", "--out", at("made/fix.exe").string()};
  };
  const auto freshOutput = [&] {
    fs::remove_all(at("made"));
    fs::create_directories(at("made"));
  };
  const std::vector<fs::path> program = {at("form.exe"), at("fix.ips")};
  const auto with = [&](std::vector<fs::path> files, const char* more) {
    files.push_back(at(more));
    return files;
  };
  const std::vector<Case> cases = {
      {"apply: 4,000,000 overlapping one-byte records on a 1 MB target",
       {at("overlapping.ips"), at("target.original")},
       {pakwright, "apply", at("overlapping.ips").string(), at("target.bin").string()},
       0,
       [&] { fs::copy_file(at("target.original"), at("target.bin"), fs::copy_options::overwrite_existing); },
       1.0},
      {"picture: a 43-byte TGA declaring 4096 x 13051 (refused)", with(program, "tiny.tga"), make("tiny.tga"), 1,
       freshOutput, 0.010},
      {"picture: 8192 x 8192 PNG, 16 bits RGBA (refused)", with(program, "deep.png"), make("deep.png"), 1,
       freshOutput, 0, true},
      {"picture: 3800 x 3800 PNG, 16 bits RGBA (decodes)", with(program, "deep-3800.png"), make("deep-3800.png"), 0,
       freshOutput, 0, true},
      {"picture: 7000 x 6000 JPEG, quality 90 (decodes)", with(program, "photo.jpg"), make("photo.jpg"), 0,
       freshOutput, 0, true},
  };

  std::printf("%-66s %8s %9s %8s  %s\n", "case", "files MB", "ms", "peak MB", "goal");
  bool allMet = true;
  for (const Case& c : cases) {
    std::uintmax_t filesSize = 0;
    for (const fs::path& file : c.files) filesSize += fs::file_size(file);
    std::vector<double> times;
    long peak = 0;
    int exitCode = c.exitCode;
    for (int round = 0; round < kRounds; ++round) {
      c.before();
      const ProgramRun run = MeasureRuns(1, c.command).front();
      if (run.exitCode != c.exitCode) exitCode = run.exitCode;
      times.push_back(run.seconds);
      peak = std::max(peak, run.peakKilobytes);
    }
    const double seconds = Median(times);
    const double files = static_cast<double>(filesSize) / kMegabyte;
    const double peakMegabytes = static_cast<double>(peak) / 1024.0;
    std::string goal;
    bool met = true;
    if (c.mostSeconds > 0) {
      met = seconds <= c.mostSeconds;
      goal = "at most " + std::to_string(static_cast<int>(c.mostSeconds * 1000)) + " ms";
    }
    if (c.memoryGoal) {
      met = peakMegabytes <= files + 256;
      goal = "peak at most " + std::to_string(static_cast<int>(files + 256)) + " MB";
    }
    if (exitCode != c.exitCode) {
      met = false;
      goal += " (ended with " + std::to_string(exitCode) + ", not " + std::to_string(c.exitCode) + ")";
    }
    allMet = allMet && met;
    std::printf("%-66s %8.1f %9.1f %8.1f  %s%s\n", c.name.c_str(), files, seconds * 1e3, peakMegabytes, goal.c_str(),
                met ? "" : " (missed)");
  }
  std::printf("%s\n", allMet ? "every goal met" : "a goal missed");
  fs::remove_all(folder);
  return 0;
}
