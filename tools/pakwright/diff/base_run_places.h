#pragma once
// Where a base run (a run record laid under later records) can make a patch
// smaller, found while the diff scans the changes.
//
// Taking a base run away and writing its bytes with the records around it
// instead (lengthening them, joining them across it, or one new record for
// a lone stretch) never costs more than its 8 bytes, unless it holds four
// equal bytes of MODIFIED of which one must change: four of its own value
// that it writes, or four of another value that a run on top of it writes,
// beside bytes of its value that it writes. So a base run of value v that
// pays lies within a record length of such four bytes, and v is their
// value or that of the bytes just before or after their stretch.
//
// The argument needs records to start at bytes the base run writes. None
// may start at the "EOF" offset, so a base run holding it may also pay if
// its value is the byte there. None may start past the last start either:
// a base run reaching past it may pay if its value is that of the last
// byte to write (which the caller knows; MayReach counts it in).

#include <array>
#include <cstdint>
#include <vector>

#include "diff/change_scan.h"
#include "diff/ips_limits.h"
#include "patch/byte_view.h"

class BaseRunPlaces {
 public:
  // modified must outlive this.
  BaseRunPlaces(ByteSpan modified, const IpsLimits& limits);

  // Takes the next stretch of bytes to write, in file order.
  void Note(const Span& span);

  // Whether a base run that pays can start at boundary at with value v.
  bool MayStart(std::uint8_t value, std::int64_t at) const;
  // The first boundary after at where MayStart(value, ...) may answer
  // otherwise than at at.
  std::int64_t StableAfter(std::uint8_t value, std::int64_t at) const;
  // Whether a base run that pays can write a byte of [from, to).
  bool MayReach(std::int64_t from, std::int64_t to) const;
  // The first byte from from on that one that pays may write (so no
  // MayStart before it is true), or a far offset.
  std::int64_t FirstReach(std::int64_t from) const;
  // Whether one that pays can write all of [from, to).
  bool MayCover(std::int64_t from, std::int64_t to) const;
  // No place noted from now on lies before this, once the scan has passed
  // offset at: a base run that pays there is known by then.
  std::int64_t SettledBefore(std::int64_t at) const { return at - limits_.maxLength - 8; }

 private:
  struct Interval {
    std::int64_t from;
    std::int64_t to;  // one past the last
  };
  static void Add(std::vector<Interval>& intervals, Interval interval);
  static bool Holds(const std::vector<Interval>& intervals, std::int64_t at);
  // Whether a base run from at of value v may pay for the first reason
  // above.
  bool NearEof(std::uint8_t value, std::int64_t at) const;

  const std::uint8_t* modified_;
  std::int64_t size_;
  IpsLimits limits_;
  std::int64_t searchedTo_ = 0;  // no four equal bytes start before this unfound
  // By value: the boundaries a base run of it may start at.
  std::array<std::vector<Interval>, 256> starts_;
  // The bytes such base runs may write, of every value ...
  std::vector<Interval> reach_;
  // ... and near "EOF" and the last start.
  std::vector<Interval> special_;
  int eofValue_ = -1;  // the byte on "EOF", if any
};
