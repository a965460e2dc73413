#include "diff/change_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// The searches read eight bytes at a time; the first byte in file order is
// the lowest one of a little-endian word.
static_assert(std::endian::native == std::endian::little, "the word searches assume a little-endian machine");

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;

std::uint64_t Word(const std::uint8_t* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Lowest byte of the word that is zero gets its high bit set; bytes above
// it may show false marks, which the lowest one never is.
std::uint64_t ZeroMarks(std::uint64_t word) { return (word - kOnes) & ~word & kHighs; }

std::int64_t ByteIndex(std::uint64_t marks) { return std::countr_zero(marks) / 8; }

// Skips whole words in [from, to) whose picked bytes hold no non-zero byte
// (kWantZero false) or no zero byte (kWantZero true); returns the position
// of the first such byte, or where fewer than eight bytes are left.
template <bool kWantZero, typename Pick>
std::int64_t Search(std::int64_t from, std::int64_t to, Pick pick) {
  constexpr std::int64_t kBlock = 32;
  const auto marks = [](std::uint64_t word) { return kWantZero ? ZeroMarks(word) : word; };
  while (to - from >= kBlock) {
    const std::uint64_t any = marks(pick(from)) | marks(pick(from + 8)) | marks(pick(from + 16)) |
                              marks(pick(from + 24));
    if (any != 0) break;
    from += kBlock;
  }
  while (to - from >= 8) {
    const std::uint64_t found = marks(pick(from));
    if (found != 0) return from + ByteIndex(found);
    from += 8;
  }
  return from;
}

}  // namespace

std::int64_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::int64_t from, std::int64_t to) {
  from = Search<false>(from, to, [&](std::int64_t at) { return Word(a + at) ^ Word(b + at); });
  while (from < to && a[from] == b[from]) ++from;
  return from;
}

std::int64_t FirstAgreement(const std::uint8_t* a, const std::uint8_t* b, std::int64_t from, std::int64_t to) {
  from = Search<true>(from, to, [&](std::int64_t at) { return Word(a + at) ^ Word(b + at); });
  while (from < to && a[from] != b[from]) ++from;
  return from;
}

std::int64_t FirstOther(const std::uint8_t* bytes, std::uint8_t value, std::int64_t from, std::int64_t to) {
  const std::uint64_t spread = kOnes * value;
  from = Search<false>(from, to, [&](std::int64_t at) { return Word(bytes + at) ^ spread; });
  while (from < to && bytes[from] == value) ++from;
  return from;
}

std::int64_t FirstEqual(const std::uint8_t* bytes, std::uint8_t value, std::int64_t from, std::int64_t to) {
  const std::uint64_t spread = kOnes * value;
  from = Search<true>(from, to, [&](std::int64_t at) { return Word(bytes + at) ^ spread; });
  while (from < to && bytes[from] != value) ++from;
  return from;
}

namespace {

// One bit per byte of the word, lowest byte first: set where the byte is
// not zero.
std::uint64_t NonZeroBits(std::uint64_t word) {
  constexpr std::uint64_t kLows = ~kHighs;
  const std::uint64_t high = (((word & kLows) + kLows) | word) & kHighs;
  // Gathers the eight high bits into the top byte, in byte order.
  return ((high >> 7) * 0x0102040810204080u) >> 56;
}

constexpr std::int64_t kBlock = 64;
constexpr std::int64_t kLeap = 1024;
constexpr int kEmptyBeforeLeaps = 4;

}  // namespace

ChangeScan::ChangeScan(ByteSpan original, ByteSpan modified, std::int64_t from)
    : original_(original.data()),
      modified_(modified.data()),
      common_(static_cast<std::int64_t>(std::min(original.size(), modified.size()))),
      size_(static_cast<std::int64_t>(modified.size())),
      grows_(modified.size() > original.size()),
      from_(from),
      block_(from / kBlock * kBlock) {}

std::uint64_t ChangeScan::Mask(std::int64_t block) const {
  const std::int64_t end = block + kBlock;
  const std::int64_t last = grows_ ? size_ - 1 : size_;
  std::uint64_t mask = 0;
  if (end <= common_) {
    std::uint64_t any = 0;
    std::uint64_t words[8];
    for (int i = 0; i < 8; ++i) {
      words[i] = Word(original_ + block + 8 * i) ^ Word(modified_ + block + 8 * i);
      any |= words[i];
    }
    if (any == 0) return 0;
    for (int i = 0; i < 8; ++i) mask |= NonZeroBits(words[i]) << (8 * i);
    return mask;
  }
  if (block >= common_ && end <= last) {
    std::uint64_t any = 0;
    std::uint64_t words[8];
    for (int i = 0; i < 8; ++i) {
      words[i] = Word(modified_ + block + 8 * i);
      any |= words[i];
    }
    if (any == 0) return 0;
    for (int i = 0; i < 8; ++i) mask |= NonZeroBits(words[i]) << (8 * i);
    return mask;
  }
  // A block where the files' common part, the growth or MODIFIED ends.
  for (std::int64_t at = block; at < std::min(end, size_); ++at) {
    const bool must = at < common_ ? original_[at] != modified_[at] : modified_[at] != 0 || at == last;
    if (must) mask |= std::uint64_t{1} << (at - block);
  }
  return mask;
}

Span ChangeScan::Find() {
  if (!started_) {
    started_ = true;
    mask_ = block_ < size_ ? Mask(block_) : 0;
    ahead_ = mask_ & (~std::uint64_t{0} << (from_ - block_));
  }
  for (int empty = 0; ahead_ == 0; ++empty) {
    block_ += kBlock;
    // A long equal stretch goes faster a kilobyte at a time, compared by
    // the system's own routine.
    if (empty >= kEmptyBeforeLeaps) {
      while (block_ + kLeap <= common_ && std::memcmp(original_ + block_, modified_ + block_, kLeap) == 0) {
        block_ += kLeap;
      }
    }
    if (block_ >= size_) return {size_, size_};
    mask_ = ahead_ = Mask(block_);
  }
  const std::int64_t start = block_ + std::countr_zero(ahead_);
  // The stretch ends at the first clear bit after its start.
  std::uint64_t clear = ~mask_ & ~((ahead_ & -ahead_) * 2 - 1);
  while (clear == 0) {
    block_ += kBlock;
    if (block_ >= size_) {
      ahead_ = 0;
      return Span{start, size_};
    }
    mask_ = Mask(block_);
    clear = ~mask_;
  }
  const int endBit = std::countr_zero(clear);
  ahead_ = mask_ & (~std::uint64_t{0} << endBit);
  return Span{start, std::min(size_, block_ + endBit)};
}
