#pragma once
// The target's changes as "Patch!" collects them while it walks the
// records, written out afterwards in large steps with the same result as
// writing every record byte by byte in payload order: a later record wins
// where records overlap, and the target grows for records past its end.
//
// Every target byte is written at most once per batch: the records are
// resolved from the last one back, each giving only the bytes no later
// record covers. Records that come sorted and apart (every patch pakwright
// diff makes, and most others) need no resolving: each is its own piece.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "patch/file_routines.h"
#include "patch/ips_format.h"

class TargetChanges {
 public:
  // Space for the plain records' data; expectedData is a hint. The data
  // held at once stays below 4 GB (the record walk folds it at 64 MB).
  explicit TargetChanges(std::size_t expectedData = 0);

  // A plain record of size bytes; its data follows through AppendData.
  void AddPlain(std::uint32_t offset, std::size_t size);
  void AppendData(std::span<const std::uint8_t> bytes);
  void AddRun(std::uint32_t offset, std::size_t length, std::uint8_t value);

  // The plain records' data held so far.
  std::size_t DataSize() const { return data_.size(); }

  // Keeps only the bytes that later changes do not cover, so the data held
  // afterwards is at most kTargetReach bytes however much came in; what
  // comes after still wins over it.
  void Compact();

  // Writes the final bytes of every changed stretch into the target, in
  // file order, and forgets the changes. Writing in several batches, each
  // after the one before, gives the same result as one batch.
  void WriteTo(FileRoutines& files, FileHandle target);
  // The same bytes, with the growth past the target's end first: a disk
  // too full for it fails there, the length is set back to what it was,
  // and no existing byte has changed. Then the existing bytes, in file
  // order.
  void WriteGrowthFirst(FileRoutines& files, FileHandle target);

  // A stretch of the target whose final bytes come from one change (its
  // number, counting the changes held from 0).
  struct Piece {
    std::uint64_t start;
    std::uint64_t length;
    std::size_t change;
    bool operator==(const Piece&) const = default;
  };
  // The pieces the writes use: in file order, none overlapping. While the
  // changes came sorted and apart, one per change.
  std::vector<Piece> VisiblePieces() const;
  // The same pieces resolved from the last change back, however the
  // changes lie: what VisiblePieces must give (for the tests).
  std::vector<Piece> ResolvedPieces() const;

 private:
  struct Change {
    std::uint32_t offset;
    std::uint32_t length;
    std::uint32_t dataAt;  // plain records: where their bytes start in data_
    std::uint8_t runValue;
    bool run;
  };
  static_assert(sizeof(Change) == 16);
  // By value: the change comes in registers, not through memory.
  void Add(Change change);
  // The pieces, unless the changes are sorted and apart and so are their
  // own pieces.
  std::vector<Piece> ResolvedUnlessSorted() const;
  // Calls write(start, length, change) for every piece, or its part, that
  // falls in [from, to), in file order; resolved is ResolvedUnlessSorted().
  template <class Write>
  void ForEachPiece(const std::vector<Piece>& resolved, std::uint64_t from, std::uint64_t to, Write write) const;
  // The pieces' bytes that fall in [from, to), in file order, through one
  // writer's block.
  template <class Writer>
  void WritePieces(Writer& writer, const std::vector<Piece>& resolved, std::uint64_t from, std::uint64_t to) const;
  void Forget();

  std::vector<Change> changes_;
  std::vector<std::uint8_t> data_;
  // Whether every change so far starts at or after the end of the one
  // before; then the pieces are the changes themselves.
  bool sortedApart_ = true;
  std::uint64_t reach_ = 0;   // one past the last byte any change writes
  std::uint64_t volume_ = 0;  // the bytes of all changes held
};
