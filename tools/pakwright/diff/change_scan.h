#pragma once
// The bytes a patch must write to turn ORIGINAL into MODIFIED, found a
// stretch at a time at memory speed:
// - every byte both files hold and MODIFIED changes;
// - past ORIGINAL's end, every byte of MODIFIED that is not zero, since
//   the file grows with zeros up to a record written past its end;
// - and MODIFIED's last byte when it is the longer file, since that byte
//   sets the patched file's length.
// A MODIFIED shorter than ORIGINAL is compared over its own length only.

#include <cstdint>

#include "patch/byte_view.h"

// Bytes [start, end) of the target.
struct Span {
  std::int64_t start;
  std::int64_t end;
};

// Looks at 64 bytes at a time, as a mask with a bit for each byte that
// must be written, so that a stretch of any length costs a few steps.
class ChangeScan {
 public:
  // A scan of nothing.
  ChangeScan() = default;
  // Both views must outlive the scan. It starts at byte from: a stretch
  // that begins before it is found from there on.
  ChangeScan(ByteSpan original, ByteSpan modified, std::int64_t from = 0);

  // Sets span to the next maximal stretch of bytes to write, in file
  // order; false once there is none left.
  bool Next(Span& span) {
    span = Find();
    return span.start < span.end;
  }

 private:
  // The next stretch, or an empty one at the end: a span comes back in
  // registers, where an optional one would go through memory.
  Span Find();
  // The mask of the 64 bytes from block on (a multiple of 64).
  std::uint64_t Mask(std::int64_t block) const;

  const std::uint8_t* original_ = nullptr;
  const std::uint8_t* modified_ = nullptr;
  std::int64_t common_ = 0;  // bytes both files hold
  std::int64_t size_ = 0;    // MODIFIED's
  bool grows_ = false;
  std::int64_t from_ = 0;
  std::int64_t block_ = 0;   // the block looked at
  std::uint64_t mask_ = 0;   // its mask
  std::uint64_t ahead_ = 0;  // its bits not yet returned in a stretch
  bool started_ = false;
};

// First position in [from, to) where the bytes differ, or to.
std::int64_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::int64_t from, std::int64_t to);
// First position in [from, to) where the bytes agree, or to.
std::int64_t FirstAgreement(const std::uint8_t* a, const std::uint8_t* b, std::int64_t from, std::int64_t to);
// First position in [from, to) whose byte is not value, or to.
std::int64_t FirstOther(const std::uint8_t* bytes, std::uint8_t value, std::int64_t from, std::int64_t to);
// First position in [from, to) whose byte is value, or to.
std::int64_t FirstEqual(const std::uint8_t* bytes, std::uint8_t value, std::int64_t from, std::int64_t to);
