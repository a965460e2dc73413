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

ByteMarks::ByteMarks(std::size_t size) : words_(WordsFor(size)), full_(WordsFor(words_.size())) {}

std::size_t ByteMarks::NextOpenWord(std::size_t word, std::size_t wordsTo) const {
  if (word >= wordsTo) return wordsTo;
  std::size_t summary = word / kBits;
  std::uint64_t open = ~full_[summary] & From(word);
  while (open == 0) {
    if (++summary * kBits >= wordsTo) return wordsTo;
    open = ~full_[summary];
  }
  return std::min(wordsTo, summary * kBits + static_cast<std::size_t>(std::countr_zero(open)));
}

std::size_t ByteMarks::NextUnmarked(std::size_t from, std::size_t to) const {
  if (from >= to) return to;
  const std::size_t wordsTo = WordsFor(to);
  std::size_t word = from / kBits;
  std::uint64_t unmarked = ~words_[word] & From(from);
  while (unmarked == 0) {
    word = NextOpenWord(word + 1, wordsTo);
    if (word == wordsTo) return to;
    unmarked = ~words_[word];
  }
  return std::min(to, word * kBits + static_cast<std::size_t>(std::countr_zero(unmarked)));
}

std::size_t ByteMarks::NextMarked(std::size_t from, std::size_t to) const {
  if (from >= to) return to;
  const std::size_t wordsTo = WordsFor(to);
  std::size_t word = from / kBits;
  std::uint64_t marked = words_[word] & From(from);
  while (marked == 0) {
    if (++word == wordsTo) return to;
    marked = words_[word];
  }
  return std::min(to, word * kBits + static_cast<std::size_t>(std::countr_zero(marked)));
}

void ByteMarks::NoteIfFull(std::size_t word) {
  if (words_[word] == kAll) full_[word / kBits] |= std::uint64_t{1} << (word % kBits);
}

void ByteMarks::Mark(std::size_t from, std::size_t to) {
  if (from >= to) return;
  const std::size_t first = from / kBits;
  const std::size_t last = (to - 1) / kBits;
  const std::uint64_t upToLast = kAll >> (kBits - 1 - (to - 1) % kBits);
  if (first == last) {
    words_[first] |= From(from) & upToLast;
    NoteIfFull(first);
    return;
  }
  words_[first] |= From(from);
  NoteIfFull(first);
  for (std::size_t word = first + 1; word < last; ++word) {
    words_[word] = kAll;
    full_[word / kBits] |= std::uint64_t{1} << (word % kBits);
  }
  words_[last] |= upToLast;
  NoteIfFull(last);
}
