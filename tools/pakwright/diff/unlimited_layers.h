#pragma once
// The best layout over two layers, as LayeredRecords finds it, but as if
// no record had a greatest length. No layout that keeps the length is
// smaller, so when every record of the one found keeps it, it is also the
// best of those; the diff tries this first and leaves LayeredRecords the
// rare stretch where a record would be too long.
//
// Without the length, a base run's start and a top record's start no
// longer matter to what may follow: the state at a boundary is three
// weights (between top records, inside a plain record, inside a run
// record) for no base and for each value whose base run may still pay,
// and the search takes a few steps of plain arithmetic per value and
// byte. Gaps where nothing can cross are passed in one step, and so are
// stretches of equal bytes once a step repeats itself. The decisions are
// kept, a few bytes a step; past a budget the search gives up, and
// LayeredRecords, which keeps less, takes the stretch.

#include <cstdint>
#include <vector>

#include "diff/base_run_places.h"
#include "diff/change_scan.h"
#include "diff/gap_savings.h"
#include "diff/ips_limits.h"
#include "diff/layer_search_inputs.h"
#include "diff/layer_weight.h"
#include "diff/optimal_records.h"
#include "patch/byte_view.h"

class UnlimitedLayers : private LayerSearchInputs {
 public:
  // passes: whether gaps and repeating steps are passed in one (always,
  // but in the test that holds this against going byte by byte).
  UnlimitedLayers(ByteSpan original, ByteSpan modified, const IpsLimits& limits, const BaseRunPlaces& places,
                  bool passes = true);

  enum class Outcome {
    kLayered,   // the best layout has bytes written twice: its records appended
    kDisjoint,  // one without overlaps is as small: nothing appended
    kUnsure,    // a record too long, or the budget spent: nothing appended
  };
  // For the bytes to write in [first, end), as LayeredRecords::Solve.
  Outcome Solve(std::int64_t first, std::int64_t end, std::vector<DiffRecord>& records);
  // The size (without "PATCH" and "EOF"), records and bytes written twice
  // of the layout found last.
  std::int64_t Size() const { return best_.cost / LayerWeight::kByte; }
  std::int64_t Records() const { return best_.cost % LayerWeight::kByte; }
  std::int64_t Overlap() const { return best_.overlap; }

 private:
  enum Top : std::uint8_t { kGap, kPlain, kRun };
  struct Lane {
    std::uint8_t v;
    LayerWeight w[3];
  };
  // How each state of one base at a boundary was reached from the states at
  // the boundary before (see the .cpp): two bits per top state, and which
  // top state of the same base was the cheapest before.
  struct LaneDecision {
    std::uint8_t v;
    std::uint8_t gapPlain;  // the gap's code, and the plain record's shifted by 2
    std::uint8_t runTop;    // the run record's code, and the cheapest top before shifted by 3
  };
  // The decisions of a step over the byte at x, or of count steps from x
  // that all decided alike.
  struct StepDecision {
    std::int32_t x;
    std::int32_t count;
    std::uint32_t lanes;       // the first of its LaneDecisions
    std::uint16_t laneCount;
    std::uint16_t best;        // the cheapest state before: base * 3 + top
    std::uint16_t bestPlain;   // the base of the cheapest plain record before
    std::uint16_t bestRun;     // and of run record
    std::uint8_t noneCodes;  // gap, plain shifted by 1, run by 3
  };
  static constexpr std::uint16_t kNoBase = GapSavings::kNoBase;

  bool MayStart(std::uint8_t value, std::int64_t at) {
    if (at < placeFrom_[value] || at >= placeUntil_[value]) {
      placeFrom_[value] = at;
      placeUntil_[value] = places_.StableAfter(value, at);
      placeAnswer_[value] = places_.MayStart(value, at);
    }
    return placeAnswer_[value] || PaysPastLastStart(value, at, lateValue_);
  }
  // Whether a base run of value c opened at x, where the byte must change
  // and no top record writes it, may write another such byte of c in a
  // best layout (see the .cpp); false only where it provably cannot.
  // best the base of the cheapest state before x, or kNoBase.
  bool MayServeAgain(std::uint8_t c, std::int64_t x, int best);
  // The values whose base run may open at x under a top record, where no
  // record can start at the bytes after x that it is for; false when none.
  bool EarlyValues(std::int64_t x, bool (&early)[256]) const;
  void Step(std::int64_t x);
  void StepWithoutBase(std::int64_t x, bool must, bool allowed, bool same);
  // Keeps the decisions of count steps from x with no base run about: how
  // the three states without base were reached, best the cheapest before.
  void NoteWithoutBase(std::int64_t x, std::int64_t count, std::uint16_t best, std::uint8_t gap, std::uint8_t plain,
                       std::uint8_t run);
  // end, or before it the first boundary from x on where what the format
  // allows changes (see SameStepsEnd).
  std::int64_t FormatSameUntil(std::int64_t x, std::int64_t end) const;
  // Passes the bytes from x up to the next that must change, where only
  // the state without base between top records can pay; false if it may
  // not.
  bool PassGap(std::int64_t x, std::int64_t nextMust);
  // Passes the bytes from x that must change and differ from the one
  // before, where no base run can be about; false if it may not.
  bool PassDense(std::int64_t x, const Span& span);
  // Steps over the bytes from x, equal up to sameEnd, passing them all in
  // one where the steps repeat themselves (and on to absorbingEnd where
  // Stationary allows); returns how many were passed.
  std::int64_t PassRepeats(std::int64_t x, std::int64_t sameEnd, std::int64_t absorbingEnd);
  std::int64_t AbsorbingEnd(std::int64_t x, const Span& span, const ChangeScan& scan);
  bool Stationary(std::size_t step) const;
  struct Snapshot {
    LayerWeight none[3];
    std::vector<Lane> lanes;
  };
  void Save(Snapshot& into) const;
  // The state from, each weight grown times times by grew's.
  void Restore(const Snapshot& from, const Snapshot& grew, std::int64_t times);
  // What each state grew by from from to to, if they have the same states
  // and every cost grew alike.
  static bool Growth(const Snapshot& from, const Snapshot& to, Snapshot& by);
  static bool Same(const Snapshot& a, const Snapshot& b);
  bool SameDecisions(std::size_t a, std::size_t b) const;
  // The first byte from x on where the step over x may decide otherwise
  // than there: a change of value, of whether the byte must change, of
  // where a base run may open, or the edges the format sets.
  std::int64_t SameStepsEnd(std::int64_t x, const Span& span);
  bool Trace(std::vector<DiffRecord>& records);

  // MayStart's answers by value, each the same over [from, until).
  std::int64_t placeFrom_[256];
  std::int64_t placeUntil_[256];
  bool placeAnswer_[256];

  GapSavings gaps_;

  std::int64_t start_ = 0;
  std::int64_t end_ = 0;
  int lateValue_ = -1;
  bool dropTops_ = false;  // whether a reopened base run can always follow a top record
  LayerWeight none_[3];
  std::vector<Lane> lanes_, next_;
  std::vector<StepDecision> steps_;
  std::vector<LaneDecision> laneDecisions_;
  // PassRepeats' states, and the least state after the last step.
  Snapshot before_, after_, second_, last_, landed_, firstGrowth_, grew_;
  std::uint16_t leastId_ = 0;
  // AbsorbingEnd's last answer, for the bytes [absorbingFrom_, absorbing_)
  // of absorbingValue_.
  std::int64_t absorbingFrom_ = 0;
  std::int64_t absorbing_ = 0;
  int absorbingValue_ = -1;
  LayerWeight best_{};
};
