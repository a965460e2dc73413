#pragma once
// The bytes a patch must write to turn ORIGINAL into MODIFIED, found a
// stretch at a time at memory speed:
// - every byte both files hold and MODIFIED changes;
// - past ORIGINAL's end, every byte of MODIFIED that is not zero, since
//   the file grows with zeros up to a record written past its end;
// - and MODIFIED's last byte when it is the longer file, since that byte
//   sets the patched file's length.
// A MODIFIED shorter than ORIGINAL is compared over its own length only.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "patch/byte_view.h"

// Bytes [start, end) of the target.
struct Span {
  std::int64_t start;
  std::int64_t end;
};

// Looks at a block of as many bytes as a Word has bits at a time, as a
// mask with a bit for each byte that must be written, so that a stretch of
// any length costs a few steps. Both widths give the same stretches; the
// build takes its machine's own (ChangeScan).
template <typename Word>
class ChangeScanOf {
 public:
  // A scan of nothing.
  ChangeScanOf() = default;
  // Both views must outlive the scan. It starts at byte from: a stretch
  // that begins before it is found from there on.
  ChangeScanOf(ByteSpan original, ByteSpan modified, std::int64_t from = 0);

  // Sets span to the next maximal stretch of bytes to write, in file
  // order; false once there is none left.
  bool Next(Span& span) {
    // Most stretches begin and end inside the block looked at: found here,
    // without a call.
    if (ahead_ != 0 && EndsInBlock(span)) return true;
    span = Find();
    return span.start < span.end;
  }

 private:
  // Takes the stretch that begins at ahead_'s lowest bit, if it ends
  // inside the block.
  bool EndsInBlock(Span& span) {
    const Word clear = ~mask_ & ~((ahead_ & -ahead_) * 2 - 1);
    if (clear == 0) return false;
    const int endBit = std::countr_zero(clear);
    span = {block_ + std::countr_zero(ahead_), std::min(size_, block_ + endBit)};
    ahead_ = mask_ & (~Word{0} << endBit);
    return true;
  }
  // The next stretch, or an empty one at the end: a span comes back in
  // registers, where an optional one would go through memory.
  Span Find();
  // The mask of the block from block on (a multiple of the block's size).
  Word Mask(std::int64_t block) const;
  // The block that holds the first byte from `from` on that must be
  // written, or one at or past MODIFIED's end.
  std::int64_t LeapFrom(std::int64_t from) const;

  const std::uint8_t* original_ = nullptr;
  const std::uint8_t* modified_ = nullptr;
  std::int64_t common_ = 0;  // bytes both files hold
  std::int64_t size_ = 0;    // MODIFIED's
  bool grows_ = false;
  std::int64_t from_ = 0;
  std::int64_t block_ = 0;   // the block looked at
  Word mask_ = 0;            // its mask
  Word ahead_ = 0;           // its bits not yet returned in a stretch
  bool started_ = false;
};

// The machine's own word (64 bits, or 32 in a 32-bit build), so that every
// step on a mask is a single instruction there too.
using ChangeScan = ChangeScanOf<std::conditional_t<sizeof(std::size_t) == 8, std::uint64_t, std::uint32_t>>;

// First position in [from, to) where the bytes differ, or to.
std::int64_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::int64_t from, std::int64_t to);
// First position in [from, to) where the bytes agree, or to.
std::int64_t FirstAgreement(const std::uint8_t* a, const std::uint8_t* b, std::int64_t from, std::int64_t to);
// First position in [from, to) whose byte is not value, or to.
std::int64_t FirstOther(const std::uint8_t* bytes, std::uint8_t value, std::int64_t from, std::int64_t to);
// First position in [from, to) whose byte is value, or to.
std::int64_t FirstEqual(const std::uint8_t* bytes, std::uint8_t value, std::int64_t from, std::int64_t to);
