#pragma once
// A mark for each byte of a stretch of the target, set once and never
// cleared: which bytes a later record already claims while "Patch!"
// resolves its records from the last one back. Finding the next unmarked
// byte passes over a long marked stretch 4096 bytes at a step, so a record
// that later ones hide entirely costs a few steps, however long it is.

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteMarks {
 public:
  // size bytes, none marked.
  explicit ByteMarks(std::size_t size);

  // The first byte in [from, to) that is unmarked (NextUnmarked) or marked
  // (NextMarked), or to when there is none.
  std::size_t NextUnmarked(std::size_t from, std::size_t to) const;
  std::size_t NextMarked(std::size_t from, std::size_t to) const;
  void Mark(std::size_t from, std::size_t to);

  // Calls unmarked(begin, end) for every stretch of [from, to) that is not
  // marked yet, in order, and marks the whole of [from, to).
  template <class Unmarked>
  void Claim(std::size_t from, std::size_t to, Unmarked unmarked) {
    for (std::size_t at = NextUnmarked(from, to); at < to; at = NextUnmarked(at, to)) {
      const std::size_t end = NextMarked(at, to);
      unmarked(at, end);
      Mark(at, end);
      at = end;
    }
  }

 private:
  // The first word at or after `word` that is not full, or one past the
  // last word when there is none below wordsTo.
  std::size_t NextOpenWord(std::size_t word, std::size_t wordsTo) const;
  void NoteIfFull(std::size_t word);

  std::vector<std::uint64_t> words_;  // bit b of word w marks byte 64 w + b
  std::vector<std::uint64_t> full_;   // bit b of word s: words_[64 s + b] has all 64 marks
};
