#pragma once
// The smallest set of IPS records that writes a group of stretches, exact
// over every layout of non-overlapping records:
// - a plain record costs 5 bytes and 1 per byte it writes, a run record 8
//   bytes for up to maxLength equal bytes;
// - a record may write bytes that need no change (MODIFIED's own value, or
//   the zero a growing file gets anyway) where that is cheaper than a new
//   header;
// - no record starts at the "EOF" offset or past the last 3-byte offset.
//
// Among layouts of the least size the one with the fewest records wins;
// among those, compared from the last record back, a plain record before a
// run record, then the later start before the earlier one. So a stretch
// longer than one record is cut at maxLength from its start, and where a
// run and a plain record cost the same the bytes stand in the patch. Every
// record begins and ends with a byte that must change, except one pushed a
// byte before the "EOF" offset or back to the last 3-byte offset.
//
// The work grows with the number of stretches and of places where the
// cheapest choice changes, not with the bytes: a stretch is one step, and a
// long one a step per maxLength. The memory too, at 8 bytes a step: the
// search keeps in full only the steps of the last maxLength bytes, and of
// the others what tracing the records back needs.

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "diff/change_scan.h"
#include "diff/ips_limits.h"

// 16 bytes, so that a record is handed on in registers.
struct DiffRecord {
  std::int64_t start;
  std::int32_t length;  // at most maxLength, which an IPS record's 2 bytes hold
  bool run;             // length bytes of value; a plain record writes MODIFIED's
  std::uint8_t value;
};

// A plain record bridging this many bytes that need no change costs no
// more than ending it and starting another after them, even one that must
// start a byte early because the byte after the gap sits at the "EOF"
// offset. One more, and the bridge always costs more.
inline constexpr std::int64_t kWidestBridge = 6;

// Whether no cheapest layout has a record that writes both the byte before
// a gap and the byte after it, so the stretches on either side can be
// solved apart: the gap [gapStart, gapEnd) of bytes that need no change
// lies between two stretches of a target whose bytes are modified. Never
// for a gap of up to kWidestBridge bytes.
bool CanSolveApart(const std::uint8_t* modified, std::int64_t gapStart, std::int64_t gapEnd, const IpsLimits& limits);

// Finds the records for one group of stretches at a time, reusing its
// memory from group to group.
class OptimalRecords {
 public:
  // Appends the records that write every byte of the stretches, in file
  // order. The stretches are sorted and apart, no byte of them lies past
  // limits.Reach(), and no record before the group writes at or after the
  // byte before its first stretch (or the last offset a record may start
  // at, if that is earlier); the modified bytes reach the last stretch's
  // end. Throws std::logic_error should the search fail itself.
  void Solve(std::span<const Span> spans, const std::uint8_t* modified, const IpsLimits& limits,
             std::vector<DiffRecord>& records);
  // The same for a group too long to hold its stretches: scan gives them
  // from the group's first one on, and end is the last one's end.
  void Solve(ChangeScan scan, std::int64_t end, const std::uint8_t* modified, const IpsLimits& limits,
             std::vector<DiffRecord>& records);

 private:
  enum class Step : std::uint8_t {
    kStart,      // where the group begins: nothing written yet
    kSkip,       // a byte that needs no change: nothing more to write
    kPlain,      // a plain record from `from` ends here
    kRun,        // a run record from `from` ends here
    kLaggedRun,  // a run record of maxLength bytes ends here
  };
  // The cheapest way to write everything up to each boundary in (x0, x1]:
  // its weight is a + slope * x * kByte (see the .cpp). Pieces are numbered
  // from the group's start; plateauHead is such a number.
  struct Piece {
    std::int64_t x0;
    std::int64_t x1;
    std::int64_t a;
    std::int64_t from;
    std::uint32_t plateauHead;  // first piece of the stretch of equal weight this one ends
    std::uint8_t slope;
    Step step;
  };
  // A stretch of equal weight: its first piece and, so far, its last.
  struct Plateau {
    std::uint32_t head;
    std::uint32_t last;
  };
  // A boundary a plain record may start at, and its weight less its
  // position's.
  struct Candidate {
    std::int64_t at;
    std::int64_t value;
  };
  struct RunChoice {
    std::int64_t a;
    std::uint8_t slope;
    std::int64_t end;  // last boundary the choice holds for
    Step step;
    std::int64_t from;
  };

  bool SolveSimple(std::span<const Span> spans, std::vector<DiffRecord>& records) const;
  // nextSpan(span) gives the group's stretches in order, false after the
  // last; first and end are the first one's start and the last one's end.
  template <class NextSpan>
  void SolveGeneral(std::int64_t first, std::int64_t end, NextSpan nextSpan, std::vector<DiffRecord>& records);
  void Reset(std::int64_t start);
  void WriteRequired(std::int64_t to, bool flat, std::int64_t flatStart);
  RunChoice RunEndingAt(std::int64_t x, std::int64_t to, std::int64_t flatStart);
  void Append(Step step, std::int64_t x1, std::int64_t a, std::uint8_t slope, std::int64_t from);
  void Offer(const Piece& piece);
  // The piece numbered index, which must lie in the window kept.
  const Piece& PieceNumbered(std::size_t index) const { return pieces_[index - dropped_]; }
  // Drops the pieces and candidates no later step can look at.
  void Forget();
  std::size_t PieceAt(std::int64_t boundary) const;
  std::int64_t WeightAt(std::int64_t boundary) const;
  std::int64_t LatestEqual(std::int64_t boundary) const;
  void Trace(std::int64_t end, std::vector<DiffRecord>& records);

  const std::uint8_t* modified_ = nullptr;
  IpsLimits limits_;
  std::int64_t cursor_ = 0;  // the boundary everything before is solved to
  // The pieces whose boundaries the steps still look at (those of the last
  // maxLength bytes and a few more), from number dropped_ on.
  std::vector<Piece> pieces_;
  std::size_t dropped_ = 0;
  std::deque<Plateau> plateaus_;  // by head, from those the window's pieces end
  // Every piece's end, start and step, packed: what Trace needs.
  std::deque<std::uint64_t> trail_;
  std::vector<Candidate> candidates_;
  std::size_t firstCandidate_ = 0;
  std::size_t sinceForgetting_ = 0;
};
