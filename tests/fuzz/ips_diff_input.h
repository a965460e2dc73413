#pragma once
// How the diff harness reads its input, shared with the program that
// writes its seeds:
//
//   flags (1) | limits (3) | original's size (2, big-endian) | original |
//   then MODIFIED's bytes, or with kEdits an edit script applied to a copy
//   of the original
//
// An edit is 5 bytes: kind and scale, position (2, big-endian, taken
// modulo the file's size + 1), length, value. Edits let small inputs make
// pairs that differ the way patched files do: fills, new data, a file
// grown or cut short, stretches longer than a record.
//
// Placements: the files as they are, with the real limits; laid down
// kNearEof bytes before the "EOF" offset (the limits[0] byte says how
// many), behind zeros both files share; or with kSmallLimits, limits of a
// few bytes taken from the three limit bytes, so every edge a record has is
// a few bytes away.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ips_diff_input {

using Bytes = std::vector<std::uint8_t>;

enum Flag : std::uint8_t {
  kKeepTail = 1,
  kEdits = 2,
  kNearEof = 4,
  kSmallLimits = 8,
};

enum EditKind : std::uint8_t {
  kFill = 0,      // length bytes of value from position on
  kRamp = 1,      // value, value + 1, ... from position on
  kTruncate = 2,  // the file ends at position
  kAppend = 3,    // length bytes of value at the end
};

inline constexpr std::size_t kHeaderSize = 6;
inline constexpr std::size_t kEditSize = 5;
// MODIFIED grows no further than this by edits.
inline constexpr std::size_t kMostEdited = 1 << 20;

struct Input {
  std::uint8_t flags = 0;
  std::uint8_t limits[3] = {0, 0, 0};
  Bytes original;
  Bytes rest;  // MODIFIED, or the edit script

  bool Has(Flag flag) const { return (flags & flag) != 0; }

  Bytes Modified() const {
    if (!Has(kEdits)) return rest;
    Bytes modified = original;
    for (std::size_t at = 0; at + kEditSize <= rest.size(); at += kEditSize) {
      const std::uint8_t* edit = rest.data() + at;
      const std::size_t position = (std::size_t{edit[1]} << 8 | edit[2]) % (modified.size() + 1);
      const std::size_t length = (std::size_t{edit[3]} + 1) << ((edit[0] >> 2) & 7);
      const std::uint8_t value = edit[4];
      switch (edit[0] & 3) {
        case kFill:
        case kRamp: {
          const std::size_t end = std::min(position + length, kMostEdited);
          if (modified.size() < end) modified.resize(end, 0);
          for (std::size_t i = position; i < end; ++i) {
            modified[i] = static_cast<std::uint8_t>((edit[0] & 3) == kFill ? value : value + (i - position));
          }
          break;
        }
        case kTruncate:
          modified.resize(position);
          break;
        case kAppend:
          modified.resize(std::min(modified.size() + length, kMostEdited), value);
          break;
      }
    }
    return modified;
  }
};

inline Input Parse(const std::uint8_t* data, std::size_t size) {
  Input input;
  if (size < kHeaderSize) return input;
  input.flags = data[0];
  std::copy(data + 1, data + 4, input.limits);
  const std::size_t originalSize = std::min(std::size_t{data[4]} << 8 | data[5], size - kHeaderSize);
  input.original.assign(data + kHeaderSize, data + kHeaderSize + originalSize);
  input.rest.assign(data + kHeaderSize + originalSize, data + size);
  return input;
}

// The input that Parse reads back as this one (an original of at most
// 65535 bytes).
inline Bytes Encode(const Input& input) {
  Bytes bytes = {input.flags, input.limits[0], input.limits[1], input.limits[2],
                 static_cast<std::uint8_t>(input.original.size() >> 8), static_cast<std::uint8_t>(input.original.size())};
  bytes.insert(bytes.end(), input.original.begin(), input.original.end());
  bytes.insert(bytes.end(), input.rest.begin(), input.rest.end());
  return bytes;
}

// One edit of the script, as Modified reads it.
inline Bytes Edit(EditKind kind, std::uint16_t position, std::uint8_t length, std::uint8_t value, std::uint8_t scale = 0) {
  return {static_cast<std::uint8_t>(kind | scale << 2), static_cast<std::uint8_t>(position >> 8),
          static_cast<std::uint8_t>(position), length, value};
}

}  // namespace ips_diff_input
