#pragma once
// The target's changes as "Patch!" collects them while it walks the
// records, written out afterwards in large steps with the same result as
// writing every record byte by byte in payload order: a later record wins
// where records overlap, and the target grows for records past its end.
//
// Every target byte is written at most once per batch: the records are
// resolved from the last one back, each giving only the bytes no later
// record covers. A few thousand are sorted into pieces; more are laid out
// over the stretch they reach (one block of at most kTargetReach bytes),
// so the cost grows with the records and that stretch, never with how
// they overlap. Records that come sorted and apart (every patch pakwright
// diff makes, and most others) need no resolving: each is its own piece.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "patch/byte_marks.h"
#include "patch/file_routines.h"
#include "patch/ips_format.h"

class TargetChanges {
 public:
  // Space for the plain records' data; expectedData is a hint. The data
  // held at once stays below 4 GB (the record walk folds it at 64 MB).
  explicit TargetChanges(std::size_t expectedData = 0);

  // A plain record of size bytes; its data follows through AppendData. A
  // change must end within kTargetReach.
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
  // The pieces of the changes held, in file order, none overlapping: while
  // the changes came sorted and apart, one per change without resolving.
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
  static constexpr std::uint32_t kNoChange = 0xFFFFFFFF;
  // By value: the change comes in registers, not through memory.
  void Add(Change change);

  // The final bytes of changes that are not sorted and apart: the
  // resolved pieces while the changes are few; else laid out over the
  // stretch the changes reach, from lowest_ to reach_ (at most
  // kTargetReach bytes, the one large block this takes), with a mark on
  // every byte some change writes.
  struct Resolved {
    std::vector<Piece> pieces;
    std::unique_ptr<std::uint8_t[]> laid;
    ByteMarks written{0};
  };
  Resolved Resolve() const;
  // Calls part(change, start, length) for every stretch of a change that
  // no later change covers, from the last change back, marking in
  // `written` (which spans lowest_ to reach_) every byte it passes.
  template <class Part>
  void ForEachVisiblePart(ByteMarks& written, Part part) const;
  // Copies the piece's final bytes to where it lies in the laid-out stretch.
  void Lay(std::uint8_t* laid, const Piece& piece) const;
  // Calls write(start, length, change) for every piece, or its part, that
  // falls in [from, to), in file order; pieces are used unless the changes
  // are sorted and apart.
  template <class Write>
  void ForEachPiece(const std::vector<Piece>& pieces, std::uint64_t from, std::uint64_t to, Write write) const;
  // The final bytes that fall in [from, to), in file order, through one
  // writer's block; resolved is empty when the changes are sorted and
  // apart.
  template <class Writer>
  void WriteFinal(Writer& writer, const Resolved& resolved, std::uint64_t from, std::uint64_t to) const;
  void Forget();

  std::vector<Change> changes_;
  std::vector<std::uint8_t> data_;
  // Whether every change so far starts at or after the end of the one
  // before; then the pieces are the changes themselves.
  bool sortedApart_ = true;
  std::uint32_t lowest_ = kNoChange;  // the first byte any change writes
  std::uint64_t reach_ = 0;           // one past the last byte any change writes
  std::uint64_t volume_ = 0;  // the bytes of all changes held
};
