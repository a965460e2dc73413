#include "change_scan.h"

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

ChangeScan::ChangeScan(ByteSpan original, ByteSpan modified)
    : original_(original),
      modified_(modified),
      common_(static_cast<std::int64_t>(std::min(original.size(), modified.size()))) {}

std::optional<Span> ChangeScan::NextPiece() {
  const std::uint8_t* const a = original_.data();
  const std::uint8_t* const b = modified_.data();
  if (at_ < common_) {
    const std::int64_t start = FirstDifference(a, b, at_, common_);
    if (start < common_) {
      at_ = FirstAgreement(a, b, start, common_);
      return Span{start, at_};
    }
    at_ = common_;
  }
  const auto size = static_cast<std::int64_t>(modified_.size());
  if (at_ >= size || size <= static_cast<std::int64_t>(original_.size())) return std::nullopt;
  // Growth: the last byte is written whatever it holds.
  const std::int64_t last = size - 1;
  const std::int64_t start = FirstOther(b, 0, at_, last);
  std::int64_t end = start == last ? size : FirstEqual(b, 0, start, last);
  if (end == last) end = size;
  at_ = end;
  return Span{start, end};
}

std::optional<Span> ChangeScan::Next() {
  std::optional<Span> span = pending_ ? pending_ : NextPiece();
  pending_.reset();
  if (!span) return std::nullopt;
  // A stretch ending where ORIGINAL ends may go on into the growth.
  for (;;) {
    const std::optional<Span> next = NextPiece();
    if (!next) break;
    if (next->start != span->end) {
      pending_ = next;
      break;
    }
    span->end = next->end;
  }
  return span;
}
