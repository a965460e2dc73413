#pragma once
// A mark for each byte of the target that a record has written, set once
// and never cleared: which bytes "Patch!" writes out once the walk is
// complete. One bit a byte, from byte 0 on, growing with the stretch the
// records reach.

#include <cstddef>
#include <cstdint>

#include "patch/reach_block.h"

class ByteMarks {
 public:
  // Marks for at most `most` bytes; none are covered yet.
  explicit ByteMarks(std::size_t most);

  // The bytes covered; Mark and the searches stay below it.
  std::size_t Size() const { return size_; }
  // Covers at least size bytes (at most the most), the new ones unmarked.
  void Grow(std::size_t size);

  void Mark(std::size_t from, std::size_t to);
  // The first byte in [from, to) that is unmarked (NextUnmarked) or marked
  // (NextMarked), or to when there is none.
  std::size_t NextUnmarked(std::size_t from, std::size_t to) const;
  std::size_t NextMarked(std::size_t from, std::size_t to) const;

 private:
  // Bit b of word w marks byte 64 w + b.
  std::uint64_t* Words() const { return reinterpret_cast<std::uint64_t*>(words_.Bytes()); }
  std::size_t NextSet(std::uint64_t flip, std::size_t from, std::size_t to) const;

  ReachBlock words_;
  std::size_t size_ = 0;
};
