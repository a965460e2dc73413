#pragma once
// The large patch the benchmarks apply: 20,000 records on a 16 MB target,
// one in ten a run, overlapping at random; and one of as many records as
// pakwright diff makes them. The runs carry most of the volume (up to 64 KB each,
// as run records are meant for), the data records are up to 600 bytes, so
// the payload itself is some 6 MB for about 70 MB of record writes.
// Header-only, drawn from the caller's random numbers.

#include <cstdint>
#include <random>
#include <vector>

#include "ips_builder.h"
#include "patch/payload.h"

inline constexpr std::size_t kLargeTargetSize = 16 * 1024 * 1024;
inline constexpr int kLargePatchRecords = 20000;

struct LargePatch {
  std::vector<std::uint8_t> bytes;
  std::size_t writtenBytes = 0;
  int runs = 0;
};

inline LargePatch MakeLargePatch(std::mt19937& random) {
  LargePatch patch;
  IpsBuilder ips;
  for (int i = 0; i < kLargePatchRecords; ++i) {
    const bool run = i % 10 == 0;
    const std::uint32_t length = run ? random() % 65536 : 1 + random() % 600;
    std::uint32_t offset = random() % static_cast<std::uint32_t>(kLargeTargetSize - length);
    if (offset == kEndMarker) ++offset;
    if (run) {
      ips.Run(offset, static_cast<std::uint16_t>(length), static_cast<std::uint8_t>(random()));
      ++patch.runs;
    } else {
      std::vector<std::uint8_t> data(length);
      for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
      ips.Plain(offset, data);
    }
    patch.writtenBytes += length;
  }
  patch.bytes = ips.End();
  return patch;
}

// As many records as pakwright diff makes them: sorted and apart, each
// of up to 600 bytes (one in ten a run) after a gap of up to 240 unchanged
// ones, over the first half of the same target.
inline LargePatch MakeSortedPatch(std::mt19937& random) {
  LargePatch patch;
  IpsBuilder ips;
  std::uint32_t at = 0;
  for (int i = 0; i < kLargePatchRecords; ++i) {
    at += 1 + random() % 240;
    const std::uint32_t length = 1 + random() % 600;
    if (i % 10 == 0) {
      ips.Run(at, static_cast<std::uint16_t>(length), static_cast<std::uint8_t>(random()));
      ++patch.runs;
    } else {
      std::vector<std::uint8_t> data(length);
      for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
      ips.Plain(at, data);
    }
    at += length;
    patch.writtenBytes += length;
  }
  patch.bytes = ips.End();
  return patch;
}

inline std::vector<std::uint8_t> MakeLargeTarget(std::mt19937& random) {
  std::vector<std::uint8_t> target(kLargeTargetSize);
  for (auto& byte : target) byte = static_cast<std::uint8_t>(random());
  return target;
}
