#pragma once
// The target's changes as "Patch!" makes them while it walks the records,
// written out afterwards in large steps with the same result as writing
// every record byte by byte in payload order: a later record wins where
// records overlap, and the target grows for records past its end.
//
// The records are applied forward, in payload order, into one block over
// the stretch they reach, with a mark on every byte written: a later
// record wins simply by writing later, no record's data is held twice, and
// the cost grows with the bytes the records write, however they overlap.
// What is held is that block (at most kTargetReach bytes) and its marks.

#include <cstddef>
#include <cstdint>
#include <span>

#include "patch/byte_marks.h"
#include "patch/file_routines.h"
#include "patch/ips_format.h"
#include "patch/reach_block.h"

class BlockWriter;

class TargetChanges {
 public:
  // Bytes of a plain record (or a part of them) at a position of the
  // target; a run record's value count times. A change must end within
  // kTargetReach.
  void Copy(std::uint64_t position, std::span<const std::uint8_t> bytes);
  void Fill(std::uint64_t position, std::uint64_t count, std::uint8_t value);

  // Writes the final bytes of every changed stretch into the target: the
  // growth past the target's end first, so a disk too full for it fails
  // there, the length is set back to what it was, and no existing byte has
  // changed; then the existing bytes, in file order. Without a change it
  // touches nothing, not even the target's length.
  void WriteGrowthFirst(FileRoutines& files, FileHandle target) const;

 private:
  // Where the change of count bytes at position goes in the block, which
  // then reaches that far; the caller puts the bytes there, then marks them.
  std::uint8_t* Reach(std::uint64_t position, std::uint64_t count);
  void Marked(std::uint64_t position, std::uint64_t count);
  // The changed stretches that fall in [from, to), in file order, each
  // from where it lies in the block.
  void WriteStretches(BlockWriter& writer, std::uint64_t from, std::uint64_t to) const;

  // Only the bytes some record writes are ever read.
  ReachBlock block_{kTargetReach};
  ByteMarks written_{kTargetReach};
  std::uint64_t reach_ = 0;   // one past the last byte any change writes
  std::uint64_t volume_ = 0;  // the bytes of all changes
};
