#include "diff/unlimited_layers.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "diff/change_scan.h"
#include "diff/layer_order.h"

// The state at boundary x, for base b (none, or a run of value v over the
// byte before x) and top t (that byte in no top record, in a plain one or
// in a run one), is the least weight W[b][t] of the bytes before x. With
// B the least of all, A[t] the least over the bases for top t, and C[b]
// the least over the tops for base b, the step over the byte at x (value
// c, a record may start at x or not) gives:
//   no base, gap:   B, where the byte needs no change;
//   no base, plain: min(A[plain], B + header) + a byte (the record goes on,
//                   any base under it ending, or a new one starts);
//   no base, run:   min(A[run] where the byte equals the one before,
//                   B + run record);
//   base v, gap:    where c is v: min(C[v], B + run record for v opened);
//   base v, plain:  min(W[v][plain], C[v] + header, and where v may open
//                   under a top record: A[plain] + run record,
//                   B + run record + header) + a byte and a byte twice;
//   base v, run:    likewise with run records, + a byte twice.
// A base run opens where it writes a byte that must change and needs no
// top record (any layout can be moved to one that does so, and weighs no
// more), where BaseRunPlaces allows; or, where no record may start at
// that byte, at the last boundary before it where one may, under a top
// record. Starts are kept only where the format allows them.
//
// A base run opened so that writes no other byte that must change outside
// the stretch of gap bytes it opened on can give way to a top record over
// that stretch, of at most 8 bytes. So one opened at x pays only by such a
// byte y of its value further on; until y every byte it holds that is not
// of its value needs a top record. Where the byte after x is not of its
// value, nor any before stretches that save 7 bytes in all when left in
// gaps (see GapSavings: bytes that need no change, with no base under
// them, or bytes of the base run x opens from, that run going on), the
// layout that writes x with a plain record of its own (6 bytes), opens the
// base run again at y (if it goes on so far) and leaves those stretches in
// gaps is smaller: the base run does not open at x.
//
// States that cannot be part of a best layout go, as in LayeredRecords:
// a base run between top records that weighs no less than B plus a fresh
// run record (it can be opened again later), and a top record over a base
// run that weighs no less than one over no base (begun here, or going on)
// plus what opening the base run again after it takes.

namespace {

using W = LayerWeight;

constexpr W kInf{W::kNever, 0};
constexpr W kByteOver{W::kByte, 1};  // a plain record's byte over a base run
constexpr W kOver{0, 1};             // a run record's byte over a base run
constexpr W kPlainOpen{W::kPlainHeader, 0};
constexpr W kRunOpen{W::kRunRecord, 0};
constexpr W kOneByte{W::kByte, 0};
// A base run opened again after a top record: a run record, and a byte
// written twice should the record end at the "EOF" offset, where the base
// run must open a byte early, under it.
constexpr W kReopenAfter{W::kRunRecord, 1};
constexpr std::int64_t kFar = std::numeric_limits<std::int64_t>::max() / 4;

bool Finite(const W& w) { return w.cost < W::kNever; }

// Keeps w in into where it weighs less, and then its tag: without jumps,
// as the search's choices follow the data and mispredicted ones would cost
// more than the arithmetic.
template <typename Tag>
void Keep(W& into, Tag& tag, const W& w, Tag how) {
  const bool below = (w.cost < into.cost) | ((w.cost == into.cost) & (w.overlap < into.overlap));
  into.cost = below ? w.cost : into.cost;
  into.overlap = below ? w.overlap : into.overlap;
  tag = below ? how : tag;
}

// Codes of a decision. For a gap: 1 the base run went on (from the
// cheapest top state of the same base), 2 it opened (from the cheapest
// state). For a plain or run record over a base run: 1 the record went on
// over it, 2 the base run opened under a record that went on, 3 a record
// began over the base run going on, 4 both began. Without base: 1 the
// record went on (from the cheapest of its kind over any base), 2 it began.
// 0: no way there.
enum Code : std::uint8_t { kNo = 0, kOn = 1, kOpened = 2, kBegun = 3, kBothBegun = 4 };

// A stretch of equal bytes this long is looked at for a step that repeats
// itself.
constexpr std::int64_t kShortestPass = 16;
// Steps taken over such a stretch waiting for two to repeat themselves.
constexpr int kRepeatTries = 12;

// The decisions kept are budgeted, as memory: past this the stretch goes
// to LayeredRecords.
constexpr std::size_t kDecisionBytes = std::size_t{24} << 20;

std::uint16_t StateId(std::uint16_t base, int top) { return static_cast<std::uint16_t>(base * 3 + top); }

}  // namespace

UnlimitedLayers::UnlimitedLayers(ByteSpan original, ByteSpan modified, const IpsLimits& limits,
                                 const BaseRunPlaces& places, bool passes)
    : LayerSearchInputs(original, modified, limits, places, passes), gaps_(original, modified, limits) {}

bool UnlimitedLayers::EarlyValues(std::int64_t x, bool (&early)[256]) const {
  std::int64_t next = x + 1;
  if (next == limits_.forbiddenStart) ++next;
  if (next > lastAllowed_) next = end_;
  next = std::min(next, end_);
  if (next == x + 1) return false;
  std::fill(std::begin(early), std::end(early), false);
  bool any = false;
  for (std::int64_t later = x + 1; later < std::min(next, limits_.lastStart + 1); ++later) {
    if (Must(later)) early[modified_[later]] = any = true;
  }
  if (next == end_ && lateValue_ >= 0) early[lateValue_] = any = true;
  return any;
}

bool UnlimitedLayers::MayServeAgain(std::uint8_t c, std::int64_t x, int best) {
  // The smaller layout opens the base run again at y (a byte early at
  // "EOF") and splits records at the stretches: past the last start
  // neither may be.
  if (!dropTops_ || (x + 1 < end_ && modified_[x + 1] == c)) return true;
  // Saved beyond the 6 bytes of the plain record at x: strictly smaller.
  constexpr std::int64_t kBound = 7;
  // Gaps with no base under them leave the layout before x as it is; gaps
  // over the base run of the state x opens from, that run going on.
  std::int64_t reach = gaps_.Reach(x, GapSavings::kNoBase, kBound);
  if (best != kNoBase) {
    const std::int64_t over = gaps_.Reach(x, best, kBound);
    if (over >= 0 && (reach < 0 || over < reach)) reach = over;
  }
  return reach < 0 || std::memchr(modified_ + x + 1, c, static_cast<std::size_t>(reach - x - 1)) != nullptr;
}

void UnlimitedLayers::Step(std::int64_t x) {
  const std::uint8_t c = modified_[x];
  const bool must = Must(x);
  const bool allowed = limits_.StartAllowed(x);
  const bool same = x > start_ && modified_[x - 1] == c;

  bool early[256];
  const bool anyEarly = allowed && (x + 1 == limits_.forbiddenStart || x + 1 > lastAllowed_) && EarlyValues(x, early);
  const bool mayOpen = allowed && must && MayStart(c, x);
  int regular = -1;
  if (lanes_.empty()) {
    regular = mayOpen && MayServeAgain(c, x, kNoBase) ? c : -1;
    if (regular < 0 && !anyEarly) {
      StepWithoutBase(x, must, allowed, same);
      return;
    }
  }

  // B, A[plain] and A[run], in a fixed order: no base first, then by value.
  W best = none_[kGap];
  std::uint16_t bestId = StateId(kNoBase, kGap);
  Keep(best, bestId, none_[kPlain], StateId(kNoBase, kPlain));
  Keep(best, bestId, none_[kRun], StateId(kNoBase, kRun));
  W bestPlain = none_[kPlain], bestRun = none_[kRun];
  std::uint16_t plainBase = kNoBase, runBase = kNoBase;
  for (const Lane& lane : lanes_) {
    for (int t = kGap; t <= kRun; ++t) Keep(best, bestId, lane.w[t], StateId(lane.v, t));
    Keep(bestPlain, plainBase, lane.w[kPlain], std::uint16_t{lane.v});
    Keep(bestRun, runBase, lane.w[kRun], std::uint16_t{lane.v});
  }

  if (!lanes_.empty()) regular = mayOpen && MayServeAgain(c, x, bestId / 3) ? c : -1;

  const auto firstLane = static_cast<std::uint32_t>(laneDecisions_.size());

  // No base. Weights that cannot be reached stay at or above kInf.
  W next[3] = {must ? kInf : best, bestPlain, same ? bestRun : kInf};
  std::uint8_t codes[3] = {kOn, kOn, kOn};
  if (allowed) {
    Keep(next[kPlain], codes[kPlain], best + kPlainOpen, std::uint8_t{kOpened});
    Keep(next[kRun], codes[kRun], best + kRunOpen, std::uint8_t{kOpened});
  }
  next[kPlain] = next[kPlain] + kOneByte;
  for (int t = kGap; t <= kRun; ++t) codes[t] = Finite(next[t]) ? codes[t] : std::uint8_t{kNo};

  // Base runs.
  next_.clear();
  const W opened = best + kRunOpen;
  const W plainOpened = bestPlain + kRunOpen;
  const W runOpened = same ? bestRun + kRunOpen : kInf;
  const auto lane = [&](std::uint8_t v, const Lane* was, bool opensUnder) {
    const bool opens = opensUnder || v == regular;
    W cheapest = kInf;
    std::uint8_t cheapestTop = kGap;
    W going[3] = {kInf, kInf, kInf};
    if (was != nullptr) {
      cheapest = was->w[kGap];
      Keep(cheapest, cheapestTop, was->w[kPlain], std::uint8_t{kPlain});
      Keep(cheapest, cheapestTop, was->w[kRun], std::uint8_t{kRun});
      going[kGap] = cheapest;
      going[kPlain] = was->w[kPlain];
      going[kRun] = same ? was->w[kRun] : kInf;
    }
    // Built where it is kept: a copy of one built aside would be read
    // back before its stores have landed.
    Lane& out = next_.emplace_back();
    out.v = v;
    out.w[kGap] = c == v ? going[kGap] : kInf;
    out.w[kPlain] = going[kPlain];
    out.w[kRun] = going[kRun];
    std::uint8_t code[3] = {kOn, kOn, kOn};
    if (c == v && opens) Keep(out.w[kGap], code[kGap], opened, std::uint8_t{kOpened});
    if (allowed) {
      Keep(out.w[kPlain], code[kPlain], cheapest + kPlainOpen, std::uint8_t{kBegun});
      Keep(out.w[kRun], code[kRun], cheapest + kRunOpen, std::uint8_t{kBegun});
    }
    if (opensUnder) {
      Keep(out.w[kPlain], code[kPlain], plainOpened, std::uint8_t{kOpened});
      Keep(out.w[kPlain], code[kPlain], opened + kPlainOpen, std::uint8_t{kBothBegun});
      Keep(out.w[kRun], code[kRun], runOpened, std::uint8_t{kOpened});
      Keep(out.w[kRun], code[kRun], opened + kRunOpen, std::uint8_t{kBothBegun});
    }
    out.w[kPlain] = out.w[kPlain] + kByteOver;
    out.w[kRun] = out.w[kRun] + kOver;
    for (int t = kGap; t <= kRun; ++t) code[t] = Finite(out.w[t]) ? code[t] : std::uint8_t{kNo};
    if ((code[kGap] | code[kPlain] | code[kRun]) == kNo) {
      next_.pop_back();
      return;
    }
    LaneDecision& decision = laneDecisions_.emplace_back();
    decision.v = v;
    decision.gapPlain = static_cast<std::uint8_t>(code[kGap] | code[kPlain] << 2);
    decision.runTop = static_cast<std::uint8_t>(code[kRun] | cheapestTop << 3);
  };
  if (anyEarly) {
    std::size_t i = 0;
    for (int v = 0; v < 256; ++v) {
      const Lane* was = i < lanes_.size() && lanes_[i].v == v ? &lanes_[i++] : nullptr;
      if (was != nullptr || early[v] || v == regular) lane(static_cast<std::uint8_t>(v), was, early[v]);
    }
  } else {
    bool placed = regular < 0;
    for (const Lane& was : lanes_) {
      if (!placed && was.v >= regular) {
        placed = true;
        if (was.v > regular) lane(static_cast<std::uint8_t>(regular), nullptr, false);
      }
      lane(was.v, &was, false);
    }
    if (!placed) lane(static_cast<std::uint8_t>(regular), nullptr, false);
  }

  // What cannot be part of a best layout goes.
  W least = next[kGap];
  leastId_ = StateId(kNoBase, kGap);
  Keep(least, leastId_, next[kPlain], StateId(kNoBase, kPlain));
  Keep(least, leastId_, next[kRun], StateId(kNoBase, kRun));
  for (const Lane& l : next_) {
    for (int t = kGap; t <= kRun; ++t) Keep(least, leastId_, l.w[t], StateId(l.v, t));
  }
  const std::int64_t at = x + 1;
  const bool reopens = limits_.StartAllowed(at) && at <= lastAllowed_;
  // A top record over a base run weighs against a fresh one over no base
  // from here, or the one over no base going on, either followed by the
  // base run opened again where it ends (or a byte before, under it, should
  // it end at "EOF"). Ending here at "EOF", that opening is this state.
  const bool fresh = limits_.StartAllowed(at);
  const bool followed = at != limits_.forbiddenStart;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < next_.size(); ++i) {
    Lane& l = next_[i];
    LaneDecision& d = laneDecisions_[firstLane + i];
    if (reopens && Finite(l.w[kGap]) && l.w[kGap] >= least + kRunOpen) l.w[kGap] = kInf, d.gapPlain &= 0x1C;
    if (dropTops_ && Finite(l.w[kPlain]) &&
        ((fresh && l.w[kPlain] >= least + kPlainOpen + kReopenAfter) ||
         (followed && l.w[kPlain] >= next[kPlain] + kReopenAfter))) {
      l.w[kPlain] = kInf, d.gapPlain &= 0x03;
    }
    if (dropTops_ && Finite(l.w[kRun]) &&
        ((fresh && l.w[kRun] >= least + kRunOpen + kReopenAfter) ||
         (followed && l.w[kRun] >= next[kRun] + kReopenAfter))) {
      l.w[kRun] = kInf, d.runTop &= 0x18;
    }
    if (!Finite(l.w[kGap]) && !Finite(l.w[kPlain]) && !Finite(l.w[kRun])) continue;
    if (kept != i) {
      next_[kept] = l;
      laneDecisions_[firstLane + kept] = d;
    }
    ++kept;
  }
  next_.resize(kept);
  laneDecisions_.resize(firstLane + kept);
  StepDecision& step = steps_.emplace_back();
  step.x = static_cast<std::int32_t>(x);
  step.count = 1;
  step.lanes = firstLane;
  step.laneCount = static_cast<std::uint16_t>(kept);
  step.best = bestId;
  step.bestPlain = plainBase;
  step.bestRun = runBase;
  step.noneCodes = static_cast<std::uint8_t>(codes[kGap] | codes[kPlain] << 1 | codes[kRun] << 3);
  for (int t = kGap; t <= kRun; ++t) none_[t] = next[t];
  lanes_.swap(next_);
}

void UnlimitedLayers::StepWithoutBase(std::int64_t x, bool must, bool allowed, bool same) {
  // Step's arithmetic where no base run is about nor may open: the most
  // common step by far, so kept to the few weights it takes.
  W best = none_[kGap];
  std::uint16_t bestId = StateId(kNoBase, kGap);
  Keep(best, bestId, none_[kPlain], StateId(kNoBase, kPlain));
  Keep(best, bestId, none_[kRun], StateId(kNoBase, kRun));
  W gap = must ? kInf : best;
  W plain = none_[kPlain];
  W run = same ? none_[kRun] : kInf;
  std::uint8_t plainCode = kOn, runCode = kOn;
  if (allowed) {
    Keep(plain, plainCode, best + kPlainOpen, std::uint8_t{kOpened});
    Keep(run, runCode, best + kRunOpen, std::uint8_t{kOpened});
  }
  plain = plain + kOneByte;
  const std::uint8_t gapCode = must ? kNo : kOn;
  plainCode = Finite(plain) ? plainCode : std::uint8_t{kNo};
  runCode = Finite(run) ? runCode : std::uint8_t{kNo};
  leastId_ = StateId(kNoBase, kGap);
  W least = gap;
  Keep(least, leastId_, plain, StateId(kNoBase, kPlain));
  Keep(least, leastId_, run, StateId(kNoBase, kRun));
  none_[kGap] = gap;
  none_[kPlain] = plain;
  none_[kRun] = run;
  NoteWithoutBase(x, 1, bestId, gapCode, plainCode, runCode);
}

void UnlimitedLayers::NoteWithoutBase(std::int64_t x, std::int64_t count, std::uint16_t best, std::uint8_t gap,
                                      std::uint8_t plain, std::uint8_t run) {
  // Filled in place: a record built aside would be read back before its
  // stores have landed.
  StepDecision& step = steps_.emplace_back();
  step.x = static_cast<std::int32_t>(x);
  step.count = static_cast<std::int32_t>(count);
  step.lanes = static_cast<std::uint32_t>(laneDecisions_.size());
  step.laneCount = 0;
  step.best = best;
  step.bestPlain = kNoBase;
  step.bestRun = kNoBase;
  step.noneCodes = static_cast<std::uint8_t>(gap | plain << 1 | run << 3);
}

bool UnlimitedLayers::PassGap(std::int64_t x, std::int64_t nextMust) {
  // With no base run about and the state without base between top records
  // the cheapest, over bytes that need no change that state stays as it
  // is, and the best plain and run records are those begun at the byte
  // before, as long as the one begun before x or a run going on cannot
  // beat them: from 7 bytes on, for the plain record.
  const std::int64_t to = nextMust - 2;
  if (!lanes_.empty() || to - x < 7 || to > lastAllowed_) return false;
  if (limits_.forbiddenStart >= x - 1 && limits_.forbiddenStart <= to + 1) return false;
  const W best = none_[kGap];
  if (none_[kPlain] < best || none_[kRun] < best + kRunOpen) return false;
  NoteWithoutBase(x, to - x, StateId(kNoBase, kGap), kOn, kOpened, kOpened);
  none_[kPlain] = best + kPlainOpen + kOneByte;
  none_[kRun] = best + kRunOpen;
  return true;
}

bool UnlimitedLayers::PassDense(std::int64_t x, const Span& span) {
  // With no base run about, none that may open, and a plain record over no
  // base the cheapest state, over bytes that must change and differ from
  // the one before, that record goes on, a run record begins at each byte
  // from it, and nothing else can be: every step decides alike.
  if (!lanes_.empty() || x == start_ || modified_[x] == modified_[x - 1]) return false;
  if (!(none_[kPlain] < none_[kGap]) || none_[kRun] < none_[kPlain]) return false;
  std::int64_t last = std::min({span.end, end_, places_.FirstReach(x), lastAllowed_ - 1});
  if (x < limits_.forbiddenStart) last = std::min(last, limits_.forbiddenStart - 2);
  if (x + 1 >= last) return false;
  std::int64_t to = x + 1;
  while (to < last && modified_[to] != modified_[to - 1]) ++to;
  const std::int64_t count = to - x;
  if (count < 2) return false;
  NoteWithoutBase(x, count, StateId(kNoBase, kPlain), kNo, kOn, kOpened);
  const W plain = none_[kPlain];
  none_[kGap] = kInf;
  none_[kPlain] = plain + W{count * W::kByte, 0};
  none_[kRun] = plain + W{(count - 1) * W::kByte, 0} + kRunOpen;
  return true;
}

std::int64_t UnlimitedLayers::FormatSameUntil(std::int64_t x, std::int64_t end) const {
  // Where a record may start, a base run open early, and a base run reach
  // past the last start stay the same.
  end = std::min(end, lastAllowed_ - 1);
  if (x < limits_.forbiddenStart) end = std::min(end, limits_.forbiddenStart - 2);
  const std::int64_t late = limits_.lastStart - limits_.maxLength - 1;
  if (x < late) end = std::min(end, late);
  return end;
}

std::int64_t UnlimitedLayers::SameStepsEnd(std::int64_t x, const Span& span) {
  const std::uint8_t c = modified_[x];
  std::int64_t end = FormatSameUntil(x, std::min(end_, x >= span.start ? span.end : span.start));
  if (x >= span.start) {
    MayStart(c, x);
    end = std::min(end, placeUntil_[c]);
  }
  return x + 1 < end && modified_[x + 1] == c ? FirstOther(modified_, c, x + 1, end) : std::min(end, x + 1);
}

std::int64_t UnlimitedLayers::AbsorbingEnd(std::int64_t x, const Span& span, const ChangeScan& scan) {
  // As SameStepsEnd, but over the bytes of the value that need no change
  // too, up to the last one that must.
  const std::uint8_t c = modified_[x];
  MayStart(c, x);
  // The same for every byte of the stretch: found once.
  if (x >= absorbingFrom_ && x < absorbing_ && c == absorbingValue_ && placeUntil_[c] >= absorbing_) return absorbing_;
  const std::int64_t end = FormatSameUntil(x, std::min(end_, placeUntil_[c]));
  const std::int64_t valueEnd = x + 1 < end ? FirstOther(modified_, c, x + 1, end) : std::min(end, x + 1);
  std::int64_t last = std::min(span.end, valueEnd);
  ChangeScan ahead = scan;
  for (Span next = span; next.end < valueEnd;) {
    if (!ahead.Next(next) || next.start >= valueEnd) break;
    last = std::min(next.end, valueEnd);
  }
  absorbingFrom_ = x;
  absorbing_ = last;
  absorbingValue_ = c;
  return last;
}

void UnlimitedLayers::Save(Snapshot& into) const {
  std::copy(std::begin(none_), std::end(none_), std::begin(into.none));
  into.lanes = lanes_;
}

void UnlimitedLayers::Restore(const Snapshot& from, const Snapshot& grew, std::int64_t times) {
  const auto moved = [&](const W& w, const W& by) {
    return Finite(w) ? W{w.cost + by.cost * times, w.overlap + by.overlap * times} : w;
  };
  for (int t = kGap; t <= kRun; ++t) none_[t] = moved(from.none[t], grew.none[t]);
  lanes_ = from.lanes;
  for (std::size_t i = 0; i < lanes_.size(); ++i) {
    for (int t = kGap; t <= kRun; ++t) lanes_[i].w[t] = moved(from.lanes[i].w[t], grew.lanes[i].w[t]);
  }
}

bool UnlimitedLayers::Growth(const Snapshot& from, const Snapshot& to, Snapshot& by) {
  // Every state reached the same way, and what it costs grown alike: so
  // no comparison of two costs changes, only of bytes written twice.
  if (from.lanes.size() != to.lanes.size()) return false;
  bool any = false;
  std::int64_t cost = 0;
  const auto diff = [&](const W& was, const W& is, W& grew) {
    if (Finite(was) != Finite(is)) return false;
    grew = Finite(is) ? is - was : W{};
    if (!Finite(is)) return true;
    if (any && grew.cost != cost) return false;
    any = true;
    cost = grew.cost;
    return true;
  };
  by.lanes.resize(to.lanes.size());
  for (int t = kGap; t <= kRun; ++t) {
    if (!diff(from.none[t], to.none[t], by.none[t])) return false;
  }
  for (std::size_t i = 0; i < to.lanes.size(); ++i) {
    if (from.lanes[i].v != to.lanes[i].v) return false;
    by.lanes[i].v = to.lanes[i].v;
    for (int t = kGap; t <= kRun; ++t) {
      if (!diff(from.lanes[i].w[t], to.lanes[i].w[t], by.lanes[i].w[t])) return false;
    }
  }
  return true;
}

bool UnlimitedLayers::Same(const Snapshot& a, const Snapshot& b) {
  if (a.lanes.size() != b.lanes.size()) return false;
  for (int t = kGap; t <= kRun; ++t) {
    if (a.none[t] != b.none[t]) return false;
  }
  for (std::size_t i = 0; i < a.lanes.size(); ++i) {
    if (a.lanes[i].v != b.lanes[i].v) return false;
    for (int t = kGap; t <= kRun; ++t) {
      if (a.lanes[i].w[t] != b.lanes[i].w[t]) return false;
    }
  }
  return true;
}

bool UnlimitedLayers::Stationary(std::size_t step) const {
  // Where every state stays as it is from byte to byte, a byte of the same
  // value that needs no change is taken as one that must: that only keeps
  // the state without base between top records from being the cheapest
  // state's weight for a boundary, which then changes no other. So long as
  // no base run opens for the bytes, where none would open for it.
  for (int t = kGap; t <= kRun; ++t) {
    if (grew_.none[t] != W{}) return false;
  }
  for (const Lane& lane : grew_.lanes) {
    for (int t = kGap; t <= kRun; ++t) {
      if (lane.w[t] != W{}) return false;
    }
  }
  const StepDecision& d = steps_[step];
  for (std::size_t i = 0; i < d.laneCount; ++i) {
    if ((laneDecisions_[d.lanes + i].gapPlain & 3) == kOpened) return false;
  }
  return true;
}

bool UnlimitedLayers::SameDecisions(std::size_t a, std::size_t b) const {
  const StepDecision& p = steps_[a];
  const StepDecision& q = steps_[b];
  if (p.laneCount != q.laneCount || p.best != q.best || p.bestPlain != q.bestPlain || p.bestRun != q.bestRun ||
      p.noneCodes != q.noneCodes) {
    return false;
  }
  for (std::size_t i = 0; i < p.laneCount; ++i) {
    const LaneDecision& l = laneDecisions_[p.lanes + i];
    const LaneDecision& m = laneDecisions_[q.lanes + i];
    if (l.v != m.v || l.gapPlain != m.gapPlain || l.runTop != m.runTop) return false;
  }
  return true;
}

std::int64_t UnlimitedLayers::PassRepeats(std::int64_t x, std::int64_t sameEnd, std::int64_t absorbingEnd) {
  // Two steps over the same bytes that decide alike, the second growing
  // each state by what the first grew it by, go on so: each state then
  // grows by the same weight at every step, as the one it comes from did.
  // Each choice compares two such weights; with the same growth in cost
  // only a comparison of bytes written twice can turn, and only once. So
  // the choices made at the last step, taken from the state so grown, are
  // those of every step between, and the steps are passed as one. Until
  // two steps repeat so, the search steps on a few times.
  Save(before_);
  Step(x);
  std::uint16_t least = leastId_;
  Save(after_);
  std::int64_t at = x + 1;
  for (int tries = 0; at < sameEnd && tries < kRepeatTries; ++tries) {
    Step(at++);
    const std::size_t last = steps_.size() - 1;
    Save(second_);
    const bool repeats = SameDecisions(last - 1, last) && leastId_ == least &&
                         Growth(before_, after_, firstGrowth_) && Growth(after_, second_, grew_) &&
                         Same(firstGrowth_, grew_);
    least = leastId_;
    const std::int64_t from = at - 2;
    const std::int64_t count = (repeats && absorbingEnd > sameEnd && Stationary(last) ? absorbingEnd : sameEnd) - from;
    if (repeats && count > 2) {
      const std::size_t steps = steps_.size();
      const std::size_t lanes = laneDecisions_.size();
      Restore(before_, grew_, count - 1);
      Step(from + count - 1);
      const bool alike = SameDecisions(last, steps) && leastId_ == least;
      Save(last_);
      steps_.resize(steps);
      laneDecisions_.resize(lanes);
      Restore(before_, grew_, count);
      Save(landed_);
      if (alike && Same(last_, landed_)) {
        laneDecisions_.resize(steps_[last].lanes);
        steps_.pop_back();
        steps_.back().count = static_cast<std::int32_t>(count);
        return from + count - x;
      }
      Restore(second_, grew_, 0);
      return at - x;
    }
    std::swap(before_, after_);
    std::swap(after_, second_);
  }
  return at - x;
}

UnlimitedLayers::Outcome UnlimitedLayers::Solve(std::int64_t first, std::int64_t end,
                                                std::vector<DiffRecord>& records) {
  end_ = end;
  lateValue_ = end - 1 > limits_.lastStart ? modified_[end - 1] : -1;
  start_ = first == 0 ? 0 : std::min(first - 1, limits_.lastStart);
  dropTops_ = end_ <= lastAllowed_;
  none_[kGap] = {0, 0};
  none_[kPlain] = none_[kRun] = kInf;
  lanes_.clear();
  steps_.clear();
  laneDecisions_.clear();
  // Reserved, not touched: growing would copy what is kept, and fault.
  steps_.reserve(kDecisionBytes / sizeof(StepDecision) + 1);
  laneDecisions_.reserve(kDecisionBytes / sizeof(LaneDecision) + 1);
  gaps_.Reset(start_, end_);
  std::fill(std::begin(placeFrom_), std::end(placeFrom_), 0);
  absorbingFrom_ = absorbing_ = 0;
  std::fill(std::begin(placeUntil_), std::end(placeUntil_), 0);
  ChangeScan scan(originalSpan_, modifiedSpan_, start_);
  Span span{};
  if (!scan.Next(span) || span.start >= end_) span = {kFar, kFar};
  for (std::int64_t x = start_; x < end_;) {
    while (span.end <= x) {
      if (!scan.Next(span) || span.start >= end_) span = {kFar, kFar};
    }
    if (passes_ && span.start > x + 8 && PassGap(x, std::min(span.start, end_))) {
      x = steps_.back().x + steps_.back().count;
      continue;
    }
    if (passes_ && x >= span.start && PassDense(x, span)) {
      x = steps_.back().x + steps_.back().count;
      continue;
    }
    // Over equal bytes the step may repeat itself: the state before it is
    // kept to see.
    const std::int64_t sameEnd = x > start_ && modified_[x - 1] == modified_[x] ? SameStepsEnd(x, span) : x;
    if (passes_ && sameEnd - x > kShortestPass) {
      x += PassRepeats(x, sameEnd, x >= span.start ? AbsorbingEnd(x, span, scan) : sameEnd);
    } else {
      Step(x);
      ++x;
    }
    if (steps_.size() * sizeof(StepDecision) + laneDecisions_.size() * sizeof(LaneDecision) > kDecisionBytes) {
      return Outcome::kUnsure;
    }
  }
  best_ = std::min({none_[kGap], none_[kPlain], none_[kRun]});
  for (const Lane& l : lanes_) best_ = std::min({best_, l.w[kGap], l.w[kPlain], l.w[kRun]});
  if (!Finite(best_)) throw std::logic_error("no layout writes the bytes from offset " + std::to_string(first));
  const std::size_t had = records.size();
  if (!Trace(records)) return Outcome::kUnsure;
  if (best_.overlap == 0) {
    records.resize(had);
    return Outcome::kDisjoint;
  }
  return Outcome::kLayered;
}

bool UnlimitedLayers::Trace(std::vector<DiffRecord>& records) {
  std::vector<DiffRecord> top, base;
  // The state reached at the end: the cheapest, in the order of the search.
  std::uint16_t b = kNoBase;
  int t = kGap;
  {
    W least = none_[kGap];
    for (int k = kPlain; k <= kRun; ++k) {
      if (none_[k] < least) least = none_[k], t = k;
    }
    for (const Lane& l : lanes_) {
      for (int k = kGap; k <= kRun; ++k) {
        if (l.w[k] < least) least = l.w[k], b = l.v, t = k;
      }
    }
  }
  std::int64_t y = end_;
  std::int64_t baseEnd = y, topEnd = y;
  std::size_t i = steps_.size();
  while (y > start_) {
    while (i > 0 && steps_[i - 1].x >= y) --i;
    if (i == 0) throw std::logic_error("the layered search went back past its start");
    const StepDecision& step = steps_[i - 1];
    if (step.x + step.count < y) throw std::logic_error("the layered search lost a step at offset " + std::to_string(y));
    std::uint8_t code;
    std::uint8_t cheapestTop = kGap;
    if (b == kNoBase) {
      code = t == kGap ? step.noneCodes & 1 : t == kPlain ? (step.noneCodes >> 1) & 3 : (step.noneCodes >> 3) & 3;
    } else {
      const LaneDecision* from = laneDecisions_.data() + step.lanes;
      const LaneDecision* found = std::lower_bound(
          from, from + step.laneCount, b, [](const LaneDecision& d, std::uint16_t v) { return d.v < v; });
      if (found == from + step.laneCount || found->v != b) {
        throw std::logic_error("the layered search lost its way back at offset " + std::to_string(y));
      }
      code = t == kGap ? found->gapPlain & 3 : t == kPlain ? (found->gapPlain >> 2) & 7 : found->runTop & 7;
      cheapestTop = (found->runTop >> 3) & 3;
    }
    if (code == kNo) throw std::logic_error("the layered search lost its way back at offset " + std::to_string(y));
    const std::int64_t byte = y - 1;
    // The state before, and whether the base run and the top record go on
    // into it.
    std::uint16_t b0 = b;
    int t0 = t;
    bool baseOn = true, topOn = true;
    bool emits = false;
    const auto fromBest = [&] {
      b0 = step.best / 3;
      t0 = step.best % 3;
      baseOn = topOn = false;
    };
    if (b == kNoBase) {
      if (t == kGap || code == kOpened) {
        fromBest();
        if (t != kGap) top.push_back({byte, static_cast<std::int32_t>(topEnd - byte), t == kRun, 0}), emits = true;
      } else {
        b0 = t == kPlain ? step.bestPlain : step.bestRun;
        baseOn = false;
      }
    } else if (t == kGap) {
      if (code == kOn) {
        t0 = cheapestTop;
        topOn = false;
      } else {
        fromBest();
        base.push_back({byte, static_cast<std::int32_t>(baseEnd - byte), true, static_cast<std::uint8_t>(b)});
        emits = true;
      }
    } else {
      emits = code != kOn;
      if (code == kOpened || code == kBothBegun) {
        base.push_back({byte, static_cast<std::int32_t>(baseEnd - byte), true, static_cast<std::uint8_t>(b)});
      }
      if (code == kBegun || code == kBothBegun) {
        top.push_back({byte, static_cast<std::int32_t>(topEnd - byte), t == kRun, 0});
      }
      if (code == kOpened) {
        b0 = t == kPlain ? step.bestPlain : step.bestRun;
        baseOn = false;
      } else if (code == kBegun) {
        t0 = cheapestTop;
        topOn = false;
      } else if (code == kBothBegun) {
        fromBest();
      }
    }
    if (!baseOn && b0 != kNoBase) baseEnd = byte;
    if (!topOn && t0 != kGap) topEnd = byte;
    // Inside steps that all decided alike, a state that goes on as it is
    // goes on so back to their first.
    y = step.count > 1 && b0 == b && t0 == t && !emits ? step.x : byte;
    b = b0;
    t = t0;
  }
  if (b != kNoBase || t != kGap) throw std::logic_error("the layered search began in a record");
  std::reverse(top.begin(), top.end());
  std::reverse(base.begin(), base.end());
  for (DiffRecord& r : top) {
    if (r.run) r.value = modified_[r.start];
  }
  if (WeightOfLayers(base, top) != best_) {
    throw std::logic_error("the layered records traced back do not match their weight");
  }
  const auto tooLong = [&](const DiffRecord& r) { return r.length > limits_.maxLength; };
  if (std::any_of(top.begin(), top.end(), tooLong) || std::any_of(base.begin(), base.end(), tooLong)) return false;
  AppendInPatchOrder(base, top, records);
  return true;
}
