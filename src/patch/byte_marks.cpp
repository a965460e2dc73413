#include "patch/byte_marks.h"

#include <algorithm>
#include <bit>

namespace {

constexpr std::size_t kBits = 64;
constexpr std::uint64_t kAll = ~std::uint64_t{0};

std::size_t WordsFor(std::size_t bits) { return (bits + kBits - 1) / kBits; }

// The bits from `bit` up.
std::uint64_t From(std::size_t bit) { return kAll << (bit % kBits); }

}  // namespace

ByteMarks::ByteMarks(std::size_t most) : words_(WordsFor(most) * sizeof(std::uint64_t)) {}

void ByteMarks::Grow(std::size_t size) {
  if (size <= size_) return;
  const std::size_t had = WordsFor(size_);
  const std::size_t words = WordsFor(size);
  words_.Reach(words * sizeof(std::uint64_t));
  std::fill(Words() + had, Words() + words, std::uint64_t{0});
  size_ = size;
}

// The first byte in [from, to) whose bit is set once the words are flipped
// by `flip` (all ones finds the unmarked bytes), or to.
std::size_t ByteMarks::NextSet(std::uint64_t flip, std::size_t from, std::size_t to) const {
  if (from >= to) return to;
  const std::uint64_t* const words = Words();
  const std::size_t wordsTo = WordsFor(to);
  std::size_t word = from / kBits;
  std::uint64_t set = (words[word] ^ flip) & From(from);
  while (set == 0) {
    if (++word == wordsTo) return to;
    set = words[word] ^ flip;
  }
  return std::min(to, word * kBits + static_cast<std::size_t>(std::countr_zero(set)));
}

std::size_t ByteMarks::NextUnmarked(std::size_t from, std::size_t to) const { return NextSet(kAll, from, to); }

std::size_t ByteMarks::NextMarked(std::size_t from, std::size_t to) const { return NextSet(0, from, to); }

void ByteMarks::Mark(std::size_t from, std::size_t to) {
  if (from >= to) return;
  std::uint64_t* const words = Words();
  const std::size_t first = from / kBits;
  const std::size_t last = (to - 1) / kBits;
  const std::uint64_t upToLast = kAll >> (kBits - 1 - (to - 1) % kBits);
  if (first == last) {
    words[first] |= From(from) & upToLast;
    return;
  }
  words[first] |= From(from);
  std::fill(words + first + 1, words + last, kAll);
  words[last] |= upToLast;
}
