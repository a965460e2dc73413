#pragma once
// What a layout over two layers weighs: its size in the patch, then its
// records, then the bytes a top record writes over a base run, compared in
// that order. Size and records share one number, kByte a byte.

#include <compare>
#include <cstdint>
#include <limits>

struct LayerWeight {
  std::int64_t cost;     // size in the patch times kByte, plus records
  std::int64_t overlap;  // bytes written by a base run and a top record
  auto operator<=>(const LayerWeight&) const = default;
  LayerWeight operator+(LayerWeight other) const { return {cost + other.cost, overlap + other.overlap}; }
  LayerWeight operator-(LayerWeight other) const { return {cost - other.cost, overlap - other.overlap}; }

  static constexpr std::int64_t kByte = std::int64_t{1} << 25;
  static constexpr std::int64_t kPlainHeader = 5 * kByte + 1;  // and a byte per byte written
  static constexpr std::int64_t kRunRecord = 8 * kByte + 1;
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max() / 4;
};
