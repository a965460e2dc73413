#pragma once
// The IPS patch as the program carries it, byte for byte: what the payload
// scan, the record walk, pakwright, the page and the tests all read and
// write.
//
//   patch program:  image, ending in the zero prefix | "PATCH" | records | "EOF"
//   plain .ips:                                       "PATCH" | records | "EOF"
//
// A plain record is a 3-byte offset, a 2-byte size (1..65535) and that many
// bytes of data; a run record is the offset, size 0, a 2-byte length and
// the one byte written that many times. Numbers are big-endian.
//
// The program must never hold PayloadSignature's 9 bytes in one piece, or
// its own image would be taken for the payload. So the header is compared
// byte by byte at fixed indices (its bytes become numbers in the code, not
// data), and the scan compares the signature as decimal text.

#include <cstddef>
#include <cstdint>
#include <span>

// The zero bytes in front of the header in a patch program: the last four
// of its image.
inline constexpr std::size_t kZeroPrefixSize = 4;

// "PATCH", the first bytes of every patch.
inline constexpr std::uint8_t kIpsHeader[] = {0x50, 0x41, 0x54, 0x43, 0x48};
inline constexpr std::size_t kIpsHeaderSize = sizeof kIpsHeader;

// PayloadSignature, the zero prefix and the header: the first one in a
// patch program marks its payload.
inline constexpr std::size_t kSignatureSize = kZeroPrefixSize + kIpsHeaderSize;
// Its 9 bytes as the scan compares them, each in decimal run together; no
// other 9 bytes give this text.
inline constexpr char kSignatureText[] = "00008065846772";

// The record fields' widths.
inline constexpr std::size_t kOffsetFieldSize = 3;
inline constexpr std::size_t kSizeFieldSize = 2;
inline constexpr std::size_t kRunLengthFieldSize = 2;
inline constexpr std::size_t kRunValueFieldSize = 1;

// The offset that ends the records: "EOF" standing where the next offset
// would. No record can start there.
inline constexpr std::uint32_t kEndMarker = 0x454F46;
inline constexpr std::uint8_t kEndMarkerBytes[kOffsetFieldSize] = {0x45, 0x4F, 0x46};
static_assert((std::uint32_t{kEndMarkerBytes[0]} << 16 | kEndMarkerBytes[1] << 8 | kEndMarkerBytes[2]) == kEndMarker);

// The largest offset a record can start at, and the most bytes one record
// writes.
inline constexpr std::uint32_t kLastRecordOffset = 0xFFFFFF;
inline constexpr std::uint32_t kMaxRecordSize = 0xFFFF;
// One past the last target byte a record can reach: the largest offset
// with the largest size.
inline constexpr std::uint64_t kTargetReach = kLastRecordOffset + std::uint64_t{kMaxRecordSize};

// Whether a file is a plain IPS patch: it begins with the header, where a
// patch program begins as every Windows program does, with "MZ". Also the
// test that a patch found in a program begins as it must.
constexpr bool IsPlainIps(std::span<const std::uint8_t> file) {
  static_assert(kIpsHeaderSize == 5);
  return file.size() >= kIpsHeaderSize && file[0] == kIpsHeader[0] && file[1] == kIpsHeader[1] &&
         file[2] == kIpsHeader[2] && file[3] == kIpsHeader[3] && file[4] == kIpsHeader[4];
}
