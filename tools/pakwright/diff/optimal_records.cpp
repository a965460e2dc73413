#include "diff/optimal_records.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

// The search is a shortest path over the boundaries x between bytes: f(x)
// is the least weight of records that write every byte before x that must
// change, none of them past x. A boundary after a byte that needs no change
// keeps the weight before it; one after a byte that must change ends a
// record, either
//   plain, from any allowed start j in [x - maxLength, x):
//     f(j) + 5 + (x - j), the least of which is the least f(j) - j in that
//     window (a queue of candidates, cheapest first), or
//   run, from any allowed start j of a stretch of equal bytes:
//     8 + f(j), least at the earliest allowed j, since f never falls.
// f is kept as pieces on which it rises by one byte per boundary or stays
// level, and a piece ends only where the cheapest choice changes: when the
// cheapest plain start falls out of the window, when a run overtakes a
// plain record, when a run's earliest start moves on, or where the bytes
// change kind. So a stretch of any length takes a step per maxLength bytes.

namespace {

// A layout's weight: its size in the patch in the high bits and its number
// of records in the low ones, so comparing weights compares sizes and then
// counts. 2^25 records exceed any target an IPS patch can reach.
constexpr std::int64_t kByte = std::int64_t{1} << 25;
constexpr std::int64_t kPlainHeader = 5 * kByte + 1;
constexpr std::int64_t kRunRecord = 8 * kByte + 1;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max() / 4;

// Three equal bytes cost 8 as a plain record and as a run, and the plain
// one wins that tie; so only four or more equal bytes can make a run.
constexpr std::int64_t kShortestRun = 4;

// A plain record bridging up to this many bytes that need no change costs
// less than a new header, or as much, where one record beats two.
constexpr std::int64_t kCheapBridge = 5;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// A piece as Trace reads it: its last boundary, its record's start and its
// step, in one word (offsets stay below 2^28).
constexpr int kOffsetBits = 28;
constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kOffsetBits) - 1;

std::uint64_t TrailOf(std::int64_t x1, std::int64_t from, std::uint8_t step) {
  return static_cast<std::uint64_t>(x1) | static_cast<std::uint64_t>(from) << kOffsetBits |
         std::uint64_t{step} << (2 * kOffsetBits);
}
std::int64_t TrailEnd(std::uint64_t trail) { return static_cast<std::int64_t>(trail & kOffsetMask); }
std::int64_t TrailFrom(std::uint64_t trail) { return static_cast<std::int64_t>(trail >> kOffsetBits & kOffsetMask); }
std::uint8_t TrailStep(std::uint64_t trail) { return static_cast<std::uint8_t>(trail >> (2 * kOffsetBits)); }

// The window and the candidates are cut down once this many entries before
// them are dead, and they are at least half of what is held.
constexpr std::size_t kForgetAfter = 4096;

// Whether four equal bytes follow one another anywhere in [from, to).
bool HasFourEqual(const std::uint8_t* bytes, std::int64_t from, std::int64_t to) {
  const auto word = [&](std::int64_t at) {
    std::uint64_t value;
    std::memcpy(&value, bytes + at, sizeof value);
    return value;
  };
  std::int64_t at = from;
  // Eight starts at a time: byte k of the words from at, at + 1, at + 2 and
  // at + 3 are bytes k to k + 3, so byte k of equal is zero where they are
  // all the same.
  for (; to - at >= 11; at += 8) {
    const std::uint64_t w0 = word(at), w1 = word(at + 1), w2 = word(at + 2), w3 = word(at + 3);
    const std::uint64_t equal = (w0 ^ w1) | (w1 ^ w2) | (w2 ^ w3);
    if (((equal - 0x0101010101010101u) & ~equal & 0x8080808080808080u) != 0) return true;
  }
  for (std::int64_t same = 1; at + 1 < to; ++at) {
    same = bytes[at + 1] == bytes[at] ? same + 1 : 1;
    if (same >= 4) return true;
  }
  return false;
}

}  // namespace

bool CanSolveApart(const std::uint8_t* modified, std::int64_t gapStart, std::int64_t gapEnd, const IpsLimits& limits) {
  // A plain record across a wider gap is beaten by two records, the second
  // starting at gapEnd (or a byte before it, for "EOF") ...
  if (gapEnd - gapStart <= kWidestBridge) return false;
  // ... which needs gapEnd to be an offset a record may start at ...
  if (gapEnd > limits.lastStart) return false;
  // ... and a run across it needs the gap's bytes and both ends equal.
  if (gapEnd - gapStart + 2 <= limits.maxLength) {
    const std::uint8_t value = modified[gapEnd];
    if (modified[gapStart - 1] == value && FirstOther(modified, value, gapStart, gapEnd) == gapEnd) return false;
  }
  return true;
}

void OptimalRecords::Solve(std::span<const Span> spans, const std::uint8_t* modified, const IpsLimits& limits,
                           std::vector<DiffRecord>& records) {
  modified_ = modified;
  limits_ = limits;
  if (SolveSimple(spans, records)) return;
  std::size_t next = 0;
  SolveGeneral(spans.front().start, spans.back().end,
               [&](Span& span) {
                 if (next == spans.size()) return false;
                 span = spans[next++];
                 return true;
               },
               records);
}

void OptimalRecords::Solve(ChangeScan scan, std::int64_t end, const std::uint8_t* modified, const IpsLimits& limits,
                           std::vector<DiffRecord>& records) {
  modified_ = modified;
  limits_ = limits;
  Span first{};
  if (!scan.Next(first)) return;
  bool pending = true;
  SolveGeneral(first.start, end,
               [&](Span& span) {
                 if (pending) {
                   span = first;
                   pending = false;
                   return true;
                 }
                 return scan.Next(span) && span.start < end;
               },
               records);
}

bool OptimalRecords::SolveSimple(std::span<const Span> spans, std::vector<DiffRecord>& records) const {
  // Where the group fits in one record, every start is allowed and no run
  // can pay, the only choice is at each gap, and it is the same at every
  // gap: bridge it (up to five bytes) or end the record.
  const std::int64_t first = spans.front().start;
  const std::int64_t end = spans.back().end;
  if (end - first > limits_.maxLength || end - 1 > limits_.lastStart) return false;
  if (limits_.forbiddenStart >= first && limits_.forbiddenStart < end) return false;
  if (HasFourEqual(modified_, first, end)) return false;
  std::int64_t from = first;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (i + 1 < spans.size() && spans[i + 1].start - spans[i].end <= kCheapBridge) continue;
    records.push_back({from, static_cast<std::int32_t>(spans[i].end - from), false, 0});
    if (i + 1 < spans.size()) from = spans[i + 1].start;
  }
  return true;
}

template <class NextSpan>
void OptimalRecords::SolveGeneral(std::int64_t first, std::int64_t end, NextSpan nextSpan,
                                  std::vector<DiffRecord>& records) {
  // The first record may start a byte early, for "EOF", or at the last
  // offset a record may start at.
  const std::int64_t start = first == 0 ? 0 : std::min(first - 1, limits_.lastStart);
  const std::uint8_t* const modified = modified_;
  Reset(start);
  // The stretch of equal modified bytes [runStart, runEnd) looked at last,
  // cut to the group.
  std::int64_t runStart = start, runEnd = start;
  const auto runAt = [&](std::int64_t at) {
    const std::uint8_t value = modified[at];
    if (at + 1 < end && modified[at + 1] != value && (at == runEnd || modified[at - 1] != value)) {
      // The common case inside changed data: a run of one byte.
      runStart = at;
      runEnd = at + 1;
      return;
    }
    std::int64_t from = at;
    // Only bytes past the run looked at before can belong to a new one.
    const std::int64_t lowest = std::max(start, runEnd);
    while (from > lowest && modified[from - 1] == value) --from;
    runStart = from;
    runEnd = FirstOther(modified, value, at + 1, end);
  };

  for (Span span{}; nextSpan(span);) {
    if (span.start > cursor_) Append(Step::kSkip, span.start, WeightAt(cursor_), 0, 0);
    std::int64_t at = span.start;
    while (at < span.end) {
      if (at >= runEnd) runAt(at);
      if (runEnd - runStart >= kShortestRun) {
        const std::int64_t to = std::min(runEnd, span.end);
        WriteRequired(to, true, runStart);
        at = to;
        continue;
      }
      // Bytes no run can write, up to the next run that might pay.
      std::int64_t to = runEnd;
      while (to < span.end) {
        runAt(to);
        if (runEnd - runStart >= kShortestRun) break;
        to = runEnd;
      }
      to = std::min(to, span.end);
      WriteRequired(to, false, 0);
      at = to;
    }
  }

  const std::int64_t weight = WeightAt(end);
  const std::size_t before = records.size();
  Trace(end, records);
  // The records found must be the layout the weight was computed for.
  std::int64_t size = 0;
  for (std::size_t i = before; i < records.size(); ++i) size += records[i].run ? 8 : 5 + records[i].length;
  if (size != weight / kByte || static_cast<std::int64_t>(records.size() - before) != weight % kByte) {
    throw std::logic_error("the records traced back do not match their weight");
  }
}

void OptimalRecords::Reset(std::int64_t start) {
  pieces_.clear();
  dropped_ = 0;
  plateaus_.clear();
  trail_.clear();
  candidates_.clear();
  firstCandidate_ = 0;
  sinceForgetting_ = 0;
  pieces_.push_back({start - 1, start, 0, 0, 0, 0, Step::kStart});
  plateaus_.push_back({0, 0});
  trail_.push_back(TrailOf(start, 0, static_cast<std::uint8_t>(Step::kStart)));
  cursor_ = start;
  Offer(pieces_.back());
}

void OptimalRecords::Forget() {
  // Looked at once every so many pieces.
  if (++sinceForgetting_ < kForgetAfter) return;
  sinceForgetting_ = 0;
  // The steps look at boundaries from cursor_ - maxLength on.
  const std::int64_t oldest = cursor_ - limits_.maxLength - 2;
  const auto live = std::lower_bound(pieces_.begin(), pieces_.end(), oldest,
                                     [](const Piece& piece, std::int64_t at) { return piece.x1 < at; });
  const auto dead = static_cast<std::size_t>(live - pieces_.begin());
  if (dead >= kForgetAfter && 2 * dead >= pieces_.size()) {
    pieces_.erase(pieces_.begin(), live);
    dropped_ += dead;
    while (plateaus_.size() > 1 && plateaus_[1].head <= dropped_) plateaus_.pop_front();
  }
  if (firstCandidate_ >= kForgetAfter && 2 * firstCandidate_ >= candidates_.size()) {
    candidates_.erase(candidates_.begin(), candidates_.begin() + static_cast<std::ptrdiff_t>(firstCandidate_));
    firstCandidate_ = 0;
  }
}

void OptimalRecords::WriteRequired(std::int64_t to, bool flat, std::int64_t flatStart) {
  const std::int64_t window = limits_.maxLength;
  while (cursor_ < to) {
    const std::int64_t x = cursor_ + 1;
    while (firstCandidate_ < candidates_.size() && candidates_[firstCandidate_].at < x - window) ++firstCandidate_;

    // Plain: weight plainA + x * kByte up to plainEnd, from plainFrom.
    std::int64_t plainA = kNever, plainEnd = to, plainFrom = 0;
    if (firstCandidate_ < candidates_.size()) {
      const Candidate& best = candidates_[firstCandidate_];
      plainA = best.value + kPlainHeader;
      plainEnd = std::min(to, best.at + window);
      plainFrom = best.at;
    }
    const RunChoice run = flat ? RunEndingAt(x, to, flatStart) : RunChoice{kNever, 0, to, Step::kRun, 0};
    const std::int64_t end = std::min(plainEnd, run.end);

    // The plain record's weight rises against the run's, so it wins on a
    // first part (and on a tie), the run on the rest.
    std::int64_t split;
    if (plainA >= kNever) {
      split = x;
    } else if (run.a >= kNever) {
      split = end + 1;
    } else if (run.slope == 1) {
      split = plainA > run.a ? x : end + 1;
    } else {
      split = std::clamp(FloorDiv(run.a - plainA, kByte) + 1, x, end + 1);
    }
    if (split > x) Append(Step::kPlain, split - 1, plainA, 1, plainFrom);
    if (split <= end) {
      if (run.a >= kNever) {
        throw std::logic_error("no record can write the byte at offset " + std::to_string(cursor_));
      }
      Append(run.step, end, run.a, run.slope, run.from);
    }
  }
}

OptimalRecords::RunChoice OptimalRecords::RunEndingAt(std::int64_t x, std::int64_t to, std::int64_t flatStart) {
  const std::int64_t window = limits_.maxLength;
  const std::int64_t earliest = std::max(flatStart, x - window);
  const std::int64_t first = earliest == limits_.forbiddenStart ? earliest + 1 : earliest;
  // No start left: past the last offset, for good; at x, for this boundary.
  if (first > limits_.lastStart) return {kNever, 0, to, Step::kRun, 0};
  if (first > x - 1) return {kNever, 0, x, Step::kRun, 0};

  if (x - window <= flatStart) {
    // The earliest start is the stretch's own until the window leaves it.
    return {WeightAt(first) + kRunRecord, 0, std::min(to, flatStart + window), Step::kRun, LatestEqual(first)};
  }
  if (first != earliest) return {WeightAt(first) + kRunRecord, 0, x, Step::kRun, LatestEqual(first)};

  // The run reaches back a whole window: its weight follows f there.
  const Piece& piece = PieceNumbered(PieceAt(first));
  if (piece.slope == 1 && first < piece.x1) {
    std::int64_t last = piece.x1 - 1;
    if (limits_.forbiddenStart > first && limits_.forbiddenStart <= last) last = limits_.forbiddenStart - 1;
    last = std::min(last, limits_.lastStart);
    return {piece.a - window * kByte + kRunRecord, 1, std::min(to, last + window), Step::kLaggedRun, 0};
  }
  // On a level stretch the run starts at its last boundary while the
  // window's start stays on it.
  const std::int64_t last = LatestEqual(first);
  return {WeightAt(first) + kRunRecord, 0, std::min(to, last + window), Step::kRun, last};
}

void OptimalRecords::Append(Step step, std::int64_t x1, std::int64_t a, std::uint8_t slope, std::int64_t from) {
  const std::int64_t x0 = cursor_;
  const std::int64_t lastWeight = WeightAt(x0);
  if (slope == 1 && a + (x0 + 1) * kByte == lastWeight) {
    // Just after the window's start skipped the "EOF" offset, a run that
    // reaches back a window can keep the weight level for one boundary:
    // that boundary belongs to the level stretch before it.
    Append(step, x0 + 1, lastWeight, 0, from);
    if (x1 > x0 + 1) Append(step, x1, a, slope, from);
    return;
  }
  Piece& last = pieces_.back();
  if (last.step == step && last.slope == slope && last.a == a && last.from == from) {
    last.x1 = x1;
    trail_.back() = TrailOf(x1, from, static_cast<std::uint8_t>(step));
  } else {
    const auto index = static_cast<std::uint32_t>(dropped_ + pieces_.size());
    Piece piece{x0, x1, a, from, index, slope, step};
    if (slope == 0 && a == lastWeight) {
      piece.plateauHead = last.plateauHead;
      plateaus_.back().last = index;
    } else {
      plateaus_.push_back({index, index});
    }
    pieces_.push_back(piece);
    trail_.push_back(TrailOf(x1, from, static_cast<std::uint8_t>(step)));
  }
  cursor_ = x1;
  Offer(pieces_.back());
  Forget();
}

void OptimalRecords::Offer(const Piece& piece) {
  // The latest allowed boundary of a piece is its best start: on a level
  // piece the cheapest, on a rising one as cheap as any and the last to
  // leave the window.
  std::int64_t at = std::min(piece.x1, limits_.lastStart);
  if (at == limits_.forbiddenStart) --at;
  if (at <= piece.x0) return;
  const std::int64_t value = piece.a + (piece.slope - 1) * at * kByte;
  // An equal later start replaces an earlier one: it is the tie's winner.
  while (candidates_.size() > firstCandidate_ && candidates_.back().value >= value) candidates_.pop_back();
  candidates_.push_back({at, value});
}

std::size_t OptimalRecords::PieceAt(std::int64_t boundary) const {
  // Most look-ups are for the boundary just solved.
  if (boundary > pieces_.back().x0) return dropped_ + pieces_.size() - 1;
  const auto it = std::lower_bound(pieces_.begin(), pieces_.end(), boundary,
                                   [](const Piece& piece, std::int64_t at) { return piece.x1 < at; });
  return dropped_ + static_cast<std::size_t>(it - pieces_.begin());
}

std::int64_t OptimalRecords::WeightAt(std::int64_t boundary) const {
  const Piece& piece = PieceNumbered(PieceAt(boundary));
  return piece.a + piece.slope * boundary * kByte;
}

std::int64_t OptimalRecords::LatestEqual(std::int64_t boundary) const {
  const Piece& piece = PieceNumbered(PieceAt(boundary));
  if (piece.slope == 1 && boundary < piece.x1) return boundary;
  // The last allowed start on the level stretch.
  const auto plateau = std::lower_bound(plateaus_.begin(), plateaus_.end(), piece.plateauHead,
                                        [](const Plateau& p, std::uint32_t head) { return p.head < head; });
  std::int64_t last = PieceNumbered(plateau->last).x1;
  last = std::min(last, limits_.lastStart);
  if (last == limits_.forbiddenStart) --last;
  return last;
}

void OptimalRecords::Trace(std::int64_t end, std::vector<DiffRecord>& records) {
  const std::size_t first = records.size();
  std::size_t index = trail_.size() - 1;
  // A piece begins where the one before it ends (the first, the start,
  // is never passed).
  const auto startOf = [&](std::size_t at) { return TrailEnd(trail_[at - 1]); };
  for (std::int64_t x = end;;) {
    while (index > 0 && startOf(index) >= x) --index;
    const auto step = static_cast<Step>(TrailStep(trail_[index]));
    const std::int64_t from = TrailFrom(trail_[index]);
    if (step == Step::kStart) break;
    switch (step) {
      case Step::kSkip:
        x = startOf(index);
        break;
      case Step::kPlain:
      case Step::kRun:
        records.push_back({from, static_cast<std::int32_t>(x - from), step == Step::kRun, modified_[from]});
        x = from;
        break;
      case Step::kLaggedRun:
        records.push_back({x - limits_.maxLength, static_cast<std::int32_t>(limits_.maxLength), true,
                           modified_[x - limits_.maxLength]});
        x -= limits_.maxLength;
        break;
      case Step::kStart:
        break;
    }
  }
  std::reverse(records.begin() + static_cast<std::ptrdiff_t>(first), records.end());
}
