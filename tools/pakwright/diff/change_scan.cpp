#include "diff/change_scan.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <limits>

namespace {

// Every build has SSE2 (-msse2; WebAssembly's SIMD in the browser): 16
// bytes are compared in one step, as 16 bits of a mask, lowest byte
// lowest, also where the machine's word is 32 bits.
constexpr std::int64_t kLane = 16;
constexpr unsigned kWholeLane = 0xFFFF;

__m128i Lane(const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// A bit for each of the 16 bytes where a and b agree.
unsigned AgreeingBits(__m128i a, __m128i b) { return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))); }

// The first position in [from, to) that found(at), the bits of the bytes
// sought in the lane from at on, marks; to when there is none. A range
// shorter than a lane is left to the caller: from comes back.
template <typename Found>
std::int64_t Search(std::int64_t from, std::int64_t to, Found found) {
  if (to - from < kLane) return from;
  while (to - from >= 4 * kLane) {
    if ((found(from) | found(from + kLane) | found(from + 2 * kLane) | found(from + 3 * kLane)) != 0) break;
    from += 4 * kLane;
  }
  const std::int64_t lastLane = to - kLane;
  for (; from < lastLane; from += kLane) {
    const unsigned bits = found(from);
    if (bits != 0) return from + std::countr_zero(bits);
  }
  // The last lane ends at to, over bytes passed already, none of them
  // sought.
  const unsigned bits = found(lastLane);
  return bits != 0 ? lastLane + std::countr_zero(bits) : to;
}

}  // namespace

std::int64_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::int64_t from, std::int64_t to) {
  from = Search(from, to, [&](std::int64_t at) { return AgreeingBits(Lane(a + at), Lane(b + at)) ^ kWholeLane; });
  while (from < to && a[from] == b[from]) ++from;
  return from;
}

std::int64_t FirstAgreement(const std::uint8_t* a, const std::uint8_t* b, std::int64_t from, std::int64_t to) {
  from = Search(from, to, [&](std::int64_t at) { return AgreeingBits(Lane(a + at), Lane(b + at)); });
  while (from < to && a[from] != b[from]) ++from;
  return from;
}

std::int64_t FirstOther(const std::uint8_t* bytes, std::uint8_t value, std::int64_t from, std::int64_t to) {
  const __m128i spread = _mm_set1_epi8(static_cast<char>(value));
  from = Search(from, to, [&](std::int64_t at) { return AgreeingBits(Lane(bytes + at), spread) ^ kWholeLane; });
  while (from < to && bytes[from] == value) ++from;
  return from;
}

std::int64_t FirstEqual(const std::uint8_t* bytes, std::uint8_t value, std::int64_t from, std::int64_t to) {
  const __m128i spread = _mm_set1_epi8(static_cast<char>(value));
  from = Search(from, to, [&](std::int64_t at) { return AgreeingBits(Lane(bytes + at), spread); });
  while (from < to && bytes[from] != value) ++from;
  return from;
}

namespace {

constexpr int kEmptyBeforeLeaps = 4;

template <typename Word>
constexpr std::int64_t kBlock = std::numeric_limits<Word>::digits;

// The block's mask, of the bits found(at) gives for each of its lanes.
template <typename Word, typename Found>
Word BlockMask(std::int64_t block, Found found) {
  static_assert(kBlock<Word> % kLane == 0, "a block is whole lanes");
  Word mask = 0;
  for (std::int64_t lane = 0; lane < kBlock<Word>; lane += kLane) mask |= Word{found(block + lane)} << lane;
  return mask;
}

}  // namespace

template <typename Word>
ChangeScanOf<Word>::ChangeScanOf(ByteSpan original, ByteSpan modified, std::int64_t from)
    : original_(original.data()),
      modified_(modified.data()),
      common_(static_cast<std::int64_t>(std::min(original.size(), modified.size()))),
      size_(static_cast<std::int64_t>(modified.size())),
      grows_(modified.size() > original.size()),
      from_(from),
      block_(from / kBlock<Word> * kBlock<Word>) {}

template <typename Word>
Word ChangeScanOf<Word>::Mask(std::int64_t block) const {
  const std::int64_t end = block + kBlock<Word>;
  const std::int64_t last = grows_ ? size_ - 1 : size_;
  if (end <= common_) {
    return BlockMask<Word>(block, [&](std::int64_t at) {
      return AgreeingBits(Lane(original_ + at), Lane(modified_ + at)) ^ kWholeLane;
    });
  }
  if (block >= common_ && end <= last) {
    return BlockMask<Word>(block, [&](std::int64_t at) {
      return AgreeingBits(Lane(modified_ + at), _mm_setzero_si128()) ^ kWholeLane;
    });
  }
  // A block where the files' common part, the growth or MODIFIED ends.
  Word mask = 0;
  for (std::int64_t at = block; at < std::min(end, size_); ++at) {
    const bool must = at < common_ ? original_[at] != modified_[at] : modified_[at] != 0 || at == last;
    if (must) mask |= Word{1} << (at - block);
  }
  return mask;
}

template <typename Word>
std::int64_t ChangeScanOf<Word>::LeapFrom(std::int64_t from) const {
  std::int64_t found = from;
  if (found < common_) found = FirstDifference(original_, modified_, found, common_);
  // Zeros the file grows with need no writing, but its last byte does.
  if (found >= common_ && grows_) found = FirstOther(modified_, 0, std::max(found, common_), size_ - 1);
  return found / kBlock<Word> * kBlock<Word>;
}

template <typename Word>
Span ChangeScanOf<Word>::Find() {
  if (!started_) {
    started_ = true;
    mask_ = block_ < size_ ? Mask(block_) : 0;
    ahead_ = mask_ & (~Word{0} << (from_ - block_));
  }
  for (int empty = 0; ahead_ == 0; ++empty) {
    block_ += kBlock<Word>;
    // A long stretch that needs no writing is passed over a lane at a
    // time, to the block where a byte next needs it.
    if (empty >= kEmptyBeforeLeaps) block_ = std::max(block_, LeapFrom(block_));
    if (block_ >= size_) return {size_, size_};
    mask_ = ahead_ = Mask(block_);
  }
  Span span;
  if (EndsInBlock(span)) return span;
  // The stretch runs on past the block: it ends at the first clear bit of
  // a block after it.
  const std::int64_t start = block_ + std::countr_zero(ahead_);
  Word clear = 0;
  while (clear == 0) {
    block_ += kBlock<Word>;
    if (block_ >= size_) {
      ahead_ = 0;
      return Span{start, size_};
    }
    mask_ = Mask(block_);
    clear = ~mask_;
  }
  const int endBit = std::countr_zero(clear);
  ahead_ = mask_ & (~Word{0} << endBit);
  return Span{start, std::min(size_, block_ + endBit)};
}

// The build's own width, and the other one, which the tests scan with too.
template class ChangeScanOf<std::uint32_t>;
template class ChangeScanOf<std::uint64_t>;
