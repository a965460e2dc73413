/*
 * Cuts the stretches into groups as they arrive, solves each group for its records and passes
 * those to the sink. The disjoint layout solves a group as soon as the next one begins. The
 * layered layout queues closed groups until the places for base runs are settled up to their end,
 * then either solves a group alone or joins it to its neighbours for one layered search. Both work
 * from the front, so records leave in file order, and Finish must follow the last Add to flush
 * what still waits.
 */
#include "diff/patch_layout.h"

#include <algorithm>
#include <utility>

#include "diff/layered_records.h"

namespace {

// A group of more stretches than this (16 MB of them) is scanned again
// when it is solved, rather than held.
constexpr std::size_t kMostStretchesHeld = std::size_t{1} << 20;

}  // namespace

bool PatchLayout::Cutter::Cuts(const Span& span, const std::uint8_t* modified, const IpsLimits& limits) const {
  return gathering_ && span.start - last_.end > kWidestBridge && CanSolveApart(modified, last_.end, span.start, limits);
}

void PatchLayout::Cutter::Add(const Span& span) {
  if (!gathering_) {
    first_ = span;
    longest_ = 0;
  }
  longest_ = std::max(longest_, span.end - span.start);
  gathering_ = true;
  last_ = span;
  // Once the list is given up it stays so until Clear; first_, last_ and longest_ are still kept
  // up, and they are enough to scan the group again.
  if (!held_) return;
  spans_.push_back(span);
  if (spans_.size() > kMostStretchesHeld) {
    held_ = false;
    spans_.clear();
    spans_.shrink_to_fit();
  }
}

void PatchLayout::Cutter::Clear() {
  spans_.clear();
  held_ = true;
  gathering_ = false;
}

PatchLayout::PatchLayout(ByteSpan original, ByteSpan modified, const IpsLimits& limits, DiffLayout layout,
                         Sink sink)
    : original_(original),
      modified_(modified),
      limits_(limits),
      layout_(layout),
      sink_(std::move(sink)),
      places_(modified, limits),
      unlimited_(original, modified, limits, places_) {}

void PatchLayout::Add(const Span& span) {
  if (layout_ == DiffLayout::kDisjoint) {
    if (cutter_.Cuts(span, modified_.data(), limits_)) {
      // Gathered only views the cutter's list, so the group must be solved before Clear empties
      // it.
      SolveApart(cutter_.Gathered());
      cutter_.Clear();
    }
    cutter_.Add(span);
    return;
  }
  places_.Note(span);
  if (cutter_.Cuts(span, modified_.data(), limits_)) Close();
  cutter_.Add(span);
  const std::int64_t settled = places_.SettledBefore(span.start);
  while (!pending_.empty() && pending_.front().last.end <= settled) {
    const Pending& p = pending_.front();
    // Pending keeps indexes, not views, because pendingSpans_ may move as it grows; a group not
    // held has an empty range and gets an empty view.
    Settle({p.first, p.last, std::span<const Span>(pendingSpans_).subspan(p.from, p.to - p.from), p.held, p.longest});
    pendingSpansDone_ = p.to;
    pending_.pop_front();
  }
  // Settled stretches are dropped once they are most of what is held.
  if (pendingSpansDone_ >= 4096 && 2 * pendingSpansDone_ >= pendingSpans_.size()) {
    // With 5000 done of 8000, this drops 5000 and moves 3000, and a from of 5000 becomes 0; 5000
    // of 12000 would wait, so a drop never moves more stretches than it removes.
    pendingSpans_.erase(pendingSpans_.begin(), pendingSpans_.begin() + static_cast<std::ptrdiff_t>(pendingSpansDone_));
    for (Pending& p : pending_) {
      p.from -= pendingSpansDone_;
      p.to -= pendingSpansDone_;
    }
    pendingSpansDone_ = 0;
  }
}

void PatchLayout::Close() {
  const Group group = cutter_.Gathered();
  const std::size_t from = pendingSpans_.size();
  pendingSpans_.insert(pendingSpans_.end(), group.spans.begin(), group.spans.end());
  pending_.push_back({group.first, group.last, from, pendingSpans_.size(), group.held, group.longest});
  cutter_.Clear();
}

void PatchLayout::Finish() {
  if (layout_ == DiffLayout::kDisjoint) {
    if (cutter_.Gathering()) SolveApart(cutter_.Gathered());
    cutter_.Clear();
    return;
  }
  if (cutter_.Gathering()) Close();
  for (; !pending_.empty(); pending_.pop_front()) {
    const Pending& p = pending_.front();
    Settle({p.first, p.last, std::span<const Span>(pendingSpans_).subspan(p.from, p.to - p.from), p.held, p.longest});
  }
  pendingSpans_.clear();
  pendingSpansDone_ = 0;
  if (together_) SolveTogether();
}

void PatchLayout::SolveApart(const Group& group) {
  records_.clear();
  if (group.held) {
    optimum_.Solve(group.spans, modified_.data(), limits_, records_);
  } else {
    optimum_.Solve(ChangeScan(original_, modified_, group.first.start), group.last.end, modified_.data(), limits_,
                   records_);
  }
  sink_(records_);
}

void PatchLayout::Settle(const Group& group) {
  const std::int64_t first = group.first.start;
  const std::int64_t end = group.last.end;
  const bool mayPay = places_.MayReach(first, end);
  if (together_ && mayPay && places_.MayCover(togetherEnd_, first)) {
    togetherEnd_ = end;
    togetherLongest_ = std::max(togetherLongest_, group.longest);
    return;
  }
  // The groups joined so far lie earlier in the file, so their records must go out before this one
  // is solved or starts a new join.
  if (together_) SolveTogether();
  together_ = mayPay;
  if (mayPay) {
    togetherFirst_ = first;
    togetherEnd_ = end;
    togetherLongest_ = group.longest;
  } else {
    SolveApart(group);
  }
}

void PatchLayout::SolveTogether() {
  together_ = false;
  records_.clear();
  // A stretch of bytes to write longer than a record is nearly always one
  // record in the layout without the record length, which then cannot be
  // taken: there the search that keeps the length goes alone.
  const UnlimitedLayers::Outcome outcome = togetherLongest_ <= limits_.maxLength
                                               ? unlimited_.Solve(togetherFirst_, togetherEnd_, records_)
                                               : UnlimitedLayers::Outcome::kUnsure;
  if (outcome == UnlimitedLayers::Outcome::kLayered) {
    overwritten_ += unlimited_.Overlap();
    sink_(records_);
    return;
  }
  // kDisjoint skips this search: the best layout is already known to write nothing twice.
  if (outcome == UnlimitedLayers::Outcome::kUnsure) {
    LayeredRecords layered(original_, modified_, limits_, places_);
    if (layered.Solve(togetherFirst_, togetherEnd_, records_)) {
      overwritten_ += layered.Overlap();
      sink_(records_);
      return;
    }
  }
  // As small without overlaps: the groups apart, as the disjoint layout
  // has them.
  ChangeScan scan(original_, modified_, togetherFirst_);
  // A cutter of its own, since cutter_ may already be gathering a later group. The same Cuts test
  // over the same stretches finds the groups that Add closed.
  Cutter cutter;
  for (Span span{}; scan.Next(span) && span.start < togetherEnd_;) {
    if (cutter.Cuts(span, modified_.data(), limits_)) {
      SolveApart(cutter.Gathered());
      cutter.Clear();
    }
    cutter.Add(span);
  }
  if (cutter.Gathering()) SolveApart(cutter.Gathered());
}
