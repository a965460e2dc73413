#pragma once
// How the patch-flow harness reads its input, shared with the program that
// writes its seeds, so each seed says plainly what it is:
//
//   flags (1 byte) | image size (1) | target size (2, big-endian) |
//   image | target | payload (the rest)
//
// The executable is filler (with kScanBoundary), the image, PayloadSignature
// (with kSignature), the payload, and "EOF" (with kEof). The
// signature and the end marker are flags so that most inputs reach the
// record walk; without them the fuzzer still makes its own, anywhere.
// Sizes that run past the input take what is there.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "patch/ips_format.h"
#include "patch/payload.h"

namespace patch_flow_input {

using Bytes = std::vector<std::uint8_t>;

enum Flag : std::uint8_t {
  kBackupTicked = 1,
  kSignature = 2,
  kEof = 4,
  // Zero bytes in front of the image put it about the scan's block size
  // in, so a signature can straddle two blocks; the image size byte shifts
  // it by up to 255 bytes.
  kScanBoundary = 8,
  // The program carries the identity of the target and of the reference
  // apply's result, so both identity checks run (and must pass); and a
  // program made for another file asks first.
  kIdentity = 16,
};

inline constexpr std::size_t kHeaderSize = 4;
inline constexpr std::size_t kFillerSize = kScanBlock - 128;

struct Input {
  std::uint8_t flags = kSignature | kEof;
  Bytes image;
  Bytes target;
  Bytes payload;  // records only: no header, and no end marker with kEof

  bool Has(Flag flag) const { return (flags & flag) != 0; }

  Bytes Executable() const {
    Bytes exe;
    if (Has(kScanBoundary)) exe.assign(kFillerSize, 0);
    exe.insert(exe.end(), image.begin(), image.end());
    if (Has(kSignature)) {
      exe.insert(exe.end(), kZeroPrefixSize, 0);
      exe.insert(exe.end(), std::begin(kIpsHeader), std::end(kIpsHeader));
    }
    exe.insert(exe.end(), payload.begin(), payload.end());
    if (Has(kEof)) exe.insert(exe.end(), std::begin(kEndMarkerBytes), std::end(kEndMarkerBytes));
    return exe;
  }
};

inline Input Parse(const std::uint8_t* data, std::size_t size) {
  Input input;
  if (size < kHeaderSize) return input;
  input.flags = data[0];
  const std::size_t imageSize = data[1];
  const std::size_t targetSize = std::size_t{data[2]} << 8 | data[3];
  const std::uint8_t* at = data + kHeaderSize;
  const std::uint8_t* const end = data + size;
  const auto take = [&](std::size_t count) {
    const std::size_t got = std::min(count, static_cast<std::size_t>(end - at));
    Bytes bytes(at, at + got);
    at += got;
    return bytes;
  };
  input.image = take(imageSize);
  input.target = take(targetSize);
  input.payload = take(static_cast<std::size_t>(end - at));
  return input;
}

// The input that Parse reads back as this one (image and target at most
// 255 and 65535 bytes).
inline Bytes Encode(const Input& input) {
  Bytes bytes = {input.flags, static_cast<std::uint8_t>(input.image.size()),
                 static_cast<std::uint8_t>(input.target.size() >> 8), static_cast<std::uint8_t>(input.target.size())};
  bytes.insert(bytes.end(), input.image.begin(), input.image.end());
  bytes.insert(bytes.end(), input.target.begin(), input.target.end());
  bytes.insert(bytes.end(), input.payload.begin(), input.payload.end());
  return bytes;
}

}  // namespace patch_flow_input
