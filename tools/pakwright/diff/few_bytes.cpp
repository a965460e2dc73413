#include "diff/few_bytes.h"

#include <emmintrin.h>

#include <cstring>

#include "diff/change_scan.h"

namespace {

// A word of the bytes from at on, read wherever it lies.
template <typename Word>
Word WordAt(const std::uint8_t* at) {
  Word word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

template <typename Word>
void PutWord(std::uint8_t* at, Word word) {
  std::memcpy(at, &word, sizeof word);
}

// Whether the first and the last words of count bytes agree: all of them,
// for a count of one to two words.
template <typename Word>
bool SameEnds(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
  const std::size_t last = count - sizeof(Word);
  return ((WordAt<Word>(a) ^ WordAt<Word>(b)) | (WordAt<Word>(a + last) ^ WordAt<Word>(b + last))) == 0;
}

// Copies the first and the last words of count bytes, both read first.
template <typename Word>
void CopyEnds(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
  const std::size_t last = count - sizeof(Word);
  const Word first = WordAt<Word>(from);
  const Word end = WordAt<Word>(from + last);
  PutWord(to, first);
  PutWord(to + last, end);
}

constexpr std::size_t kLane = sizeof(__m128i);

}  // namespace

bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
  if (count >= kLane) {
    const auto whole = static_cast<std::int64_t>(count);
    return FirstDifference(a, b, 0, whole) == whole;
  }
  if (count >= 8) return SameEnds<std::uint64_t>(a, b, count);
  if (count >= 4) return SameEnds<std::uint32_t>(a, b, count);
  for (std::size_t at = 0; at < count; ++at) {
    if (a[at] != b[at]) return false;
  }
  return true;
}

void CopyBytes(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
  if (count > 2 * kLane) {
    std::memcpy(to, from, count);
  } else if (count >= kLane) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + count - kLane));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + count - kLane), last);
  } else if (count >= 8) {
    CopyEnds<std::uint64_t>(to, from, count);
  } else if (count >= 4) {
    CopyEnds<std::uint32_t>(to, from, count);
  } else {
    for (std::size_t at = 0; at < count; ++at) to[at] = from[at];
  }
}
