#include "diff/layered_records.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>

#include "diff/layer_order.h"

// Weights are (cost, overlap), compared in that order; cost is the size
// times kByte plus the records, as in OptimalRecords. Between top records
// at boundary x the state holds, with no base, s.none and, over a base run
// p, p.gap. A top record from st over base b costs at its end x:
//   plain: W(b, st) + 5 bytes + 1 record + (x - st) bytes,
//   run:   W(b, st) + 8 bytes + 1 record,
// and over a base run (x - st) bytes written twice. So the queue of b keeps
// key = W(b, st) less st times what grows with x, and a record's weight at
// x is the key plus that growth, the same for every start: the cheapest is
// the queue's front.
//
// At each boundary:
// - no base: the byte before needed no change (and no top record wrote
//   it), or a top record over no base ended, or a base run ended;
// - a base run p of value v: the byte before was v and no top record wrote
//   it, or a top record over p ended;
// - a base run opens for a byte that must change and that it may write
//   (BaseRunPlaces), from the state without base plus 8 bytes and a
//   record. It opens where that byte is, or, when no record may start
//   there, at the last boundary before where one may, over the top records
//   already begun (they then hold a base from its start on);
// - top records may start wherever a record may (over a base run only
//   after its start but for those opened early).
// A base run whose weight between top records is no less than the state
// without base plus 8 bytes and a record can be opened afresh when needed,
// later and so with a longer life: it is dropped there. No base run stays
// beyond maxLength bytes.

namespace {

constexpr std::int64_t kByte = LayerWeight::kByte;
constexpr std::int64_t kPlainHeader = LayerWeight::kPlainHeader;
constexpr std::int64_t kRunRecord = LayerWeight::kRunRecord;
constexpr std::int64_t kNever = LayerWeight::kNever;
constexpr std::int64_t kFar = std::numeric_limits<std::int64_t>::max() / 4;
constexpr std::uint64_t kNone = 0;  // the id of "no base"

// A stretch of equal bytes this long is looked at for a state that repeats
// itself from boundary to boundary.
constexpr std::int64_t kShortestPass = 32;
// Copies of the state are kept this many boundaries apart at most, and
// after this many decisions a search again notes.
constexpr std::int64_t kCopyEvery = 65536;
constexpr std::int64_t kDecisionsPerCopy = std::int64_t{1} << 18;
constexpr std::int64_t kBoundariesPerHeld = 64;
// A new plain record (5 bytes), a base run opened again (8), and one more
// byte should the record have to start a byte early for "EOF": beyond
// that a gap is dearer to cover.
constexpr std::int64_t kGapDormantCannotCross = 16;
// Queues are cut down once this many entries before their front are dead,
// and they are at least half of what is held.
constexpr std::size_t kForgetAfter = 1024;

}  // namespace

void LayeredRecords::Queue::Push(const Entry& entry) {
  // A later start as cheap as an earlier one is at least as good.
  while (!Empty() && At(size_ - 1).key >= entry.key) --size_;
  if (size_ >= kHeld) spill_.resize(size_ - kHeld + 1);
  At(size_) = entry;
  ++size_;
}

void LayeredRecords::Queue::Expire(std::int64_t lowest) {
  while (!Empty() && Front().st < lowest) ++head_;
  if (Empty()) {
    Clear();
  } else if (head_ >= kForgetAfter && 2 * head_ >= size_) {
    // Moves the live entries to the front.
    const std::uint32_t live = size_ - head_;
    for (std::uint32_t i = 0; i < live; ++i) At(i) = At(head_ + i);
    head_ = 0;
    size_ = live;
    spill_.resize(size_ > kHeld ? size_ - kHeld : 0);
  }
}

LayeredRecords::LayeredRecords(ByteSpan original, ByteSpan modified, const IpsLimits& limits,
                               const BaseRunPlaces& places, bool passes)
    : LayerSearchInputs(original, modified, limits, places, passes) {}

std::int64_t LayeredRecords::Size() const { return best_.cost / kByte; }
std::int64_t LayeredRecords::Records() const { return best_.cost % kByte; }

bool LayeredRecords::Solve(std::int64_t first, std::int64_t end, std::vector<DiffRecord>& records) {
  end_ = end;
  lateValue_ = end - 1 > limits_.lastStart ? modified_[end - 1] : -1;
  Begin(first);
  copies_.clear();
  copies_.push_back(s_);
  Run(end_, true, false);
  best_ = s_.none;
  if (best_.overlap == 0) return false;
  Trace(records);
  return true;
}

void LayeredRecords::Begin(std::int64_t first) {
  // The first record may start a byte early, for "EOF", or at the last
  // offset a record may start at.
  start_ = first == 0 ? 0 : std::min(first - 1, limits_.lastStart);
  s_.x = start_;
  s_.none = {0, 0};
  s_.nonePlain.Clear();
  s_.noneRun.Clear();
  s_.pieces.clear();
  s_.dormant = Dormant{};
  s_.runEpoch = 0;
  s_.scan = ChangeScan(originalSpan_, modifiedSpan_, start_);
  if (!s_.scan.Next(s_.span) || s_.span.start >= end_) s_.span = {kFar, kFar};
  s_.gapFrom = start_;
  s_.apart = false;
  OpenHere(false);
  AddStarts();
}

void LayeredRecords::Run(std::int64_t to, bool keepCopies, bool decide) {
  std::int64_t volume = 0;
  Probe before;
  // The stretch of equal bytes [equalFrom, equalEnd) the boundary is in.
  std::int64_t equalFrom = 0, equalEnd = 0;
  while (s_.x < to) {
    const std::int64_t x = s_.x;
    // Copies of a big state are kept further apart.
    const std::int64_t held = 1 + static_cast<std::int64_t>(s_.pieces.size() + s_.dormant.Count());
    if (keepCopies &&
        (x - copies_.back().x >= std::max(kCopyEvery, kBoundariesPerHeld * held) || volume >= kDecisionsPerCopy)) {
      copies_.push_back(s_);
      volume = 0;
    }
    const bool must = x >= s_.span.start;
    // A top record over a dormant base run that crosses the rest of a gap
    // this long costs more than ending it, starting anew after the gap and
    // opening the base run again there.
    const bool dormantMayGo = s_.span.start - x >= kGapDormantCannotCross && !s_.dormant.MayRunOver(s_.runEpoch);
    if (!must && s_.apart && s_.pieces.empty() && (s_.dormant.Count() == 0 || dormantMayGo) &&
        x < s_.span.start - 1) {
      // Nothing crosses the gap: start afresh just before its end.
      s_.nonePlain.Clear();
      s_.noneRun.Clear();
      s_.dormant.Clear();
      s_.x = s_.span.start - 1;
      if (decide) Note(s_.x, kNone, x, kNone, Kind::kSkip);
      OpenHere(decide);
      AddStarts();
      continue;
    }
    // Equal bytes ahead: past the stretch too, from a byte that must
    // change (see Repeats).
    const std::uint8_t value = modified_[x];
    if (x >= equalEnd || modified_[x] != modified_[equalFrom]) {
      equalFrom = x;
      equalEnd = x + 1 < end_ && modified_[x + 1] == value ? FirstOther(modified_, value, x + 1, end_) : x + 1;
    }
    std::int64_t sameEnd = std::min(equalEnd, must ? end_ : s_.span.start);
    volume += 1 + static_cast<std::int64_t>(s_.pieces.size());
    if (passes_ && sameEnd - x >= kShortestPass) {
      Look(before);
      const std::size_t noted = decisions_.size();
      Step(x, must, decide);
      // A copy is kept where the search would look for one; a search
      // again stops where the next copy is.
      // Over bytes that need no change among those that must, the state
      // without base may also take the byte as it is, which gives what it
      // has already; but no base run opens there, so none may have opened
      // here.
      if (must && sameEnd > s_.span.end) {
        for (const Piece& p : s_.pieces) {
          if (p.sb == s_.x) sameEnd = s_.span.end;
        }
      }
      const std::int64_t count = Repeats(before, sameEnd, keepCopies ? copies_.back().x + kCopyEvery : to);
      if (count > 0) {
        if (decide) passed_.push_back({s_.x, count, noted, decisions_.size()});
        Pass(count);
      }
    } else {
      Step(x, must, decide);
      if (passes_ && must) {
        const std::int64_t limit = keepCopies ? std::min({to, copies_.back().x + kCopyEvery,
                                                          s_.x + kDecisionsPerCopy - volume})
                                              : to;
        const std::int64_t count = DensePass(limit, decide);
        volume += count;
      }
    }
    while (s_.x >= s_.span.end) {
      s_.gapFrom = s_.span.end;
      if (!s_.scan.Next(s_.span) || s_.span.start >= end_) s_.span = {kFar, kFar};
      s_.apart = s_.span.start < end_ && s_.span.start - s_.gapFrom > kWidestBridge &&
                 CanSolveApart(modified_, s_.gapFrom, s_.span.start, limits_);
    }
  }
}

void LayeredRecords::Step(std::int64_t x, bool must, bool decide) {
  State& s = s_;
  const std::uint8_t value = modified_[x];
  const std::int64_t at = x + 1;
  const std::int64_t lowest = at - limits_.maxLength;
  const Weight plainGrowth{kPlainHeader + at * kByte, 0};
  const Weight plainGrowthOver{kPlainHeader + at * kByte, at};
  const Weight runGrowthOver{0, at};
  const bool mayDrop = at != limits_.forbiddenStart && at <= lastAllowed_;
  // Where no record starts at x, a top record over a dormant base run may
  // even beat the state without base; where none is dropped, it may be
  // kept: every one takes part.
  if (s.dormant.Count() > 0 && (!StartAllowed(x) || !mayDrop)) WakeAll();

  s.nonePlain.Expire(lowest);
  s.noneRun.Expire(lowest);
  Weight none{kNever, 0};
  Kind kind = Kind::kGap;
  std::int64_t from = x;
  std::uint64_t fromId = kNone;
  if (!must) none = s.none;
  if (!s.nonePlain.Empty()) {
    const Weight w = s.nonePlain.Front().key + plainGrowth;
    if (w < none) {
      none = w;
      kind = Kind::kPlain;
      from = s.nonePlain.Front().st;
    }
  }
  if (!s.noneRun.Empty() && s.noneRun.Front().key < none) {
    none = s.noneRun.Front().key;
    kind = Kind::kRun;
    from = s.noneRun.Front().st;
  }
  for (Piece& p : s.pieces) {
    p.plain.Expire(lowest);
    p.run.Expire(lowest);
    Weight gap{kNever, 0};
    Kind pieceKind = Kind::kGap;
    std::int64_t pieceFrom = x;
    if (p.live && value == p.v) gap = p.gap;
    if (!p.plain.Empty()) {
      const Weight w = p.plain.Front().key + plainGrowthOver;
      if (w < gap) {
        gap = w;
        pieceKind = p.plain.Front().inherited ? Kind::kPlainInherited : Kind::kPlain;
        pieceFrom = p.plain.Front().st;
      }
    }
    if (!p.run.Empty()) {
      const Weight w = p.run.Front().key + runGrowthOver;
      if (w < gap) {
        gap = w;
        pieceKind = p.run.Front().inherited ? Kind::kRunInherited : Kind::kRun;
        pieceFrom = p.run.Front().st;
      }
    }
    p.gap = gap;
    if (gap.cost >= kNever) continue;
    if (decide) Note(at, IdOf(p), pieceFrom, kNone, pieceKind);
    if (gap < none) {
      none = gap;
      kind = Kind::kClose;
      from = at;
      fromId = IdOf(p);
    }
  }
  if (none.cost >= kNever) throw std::logic_error("no record can write the byte at offset " + std::to_string(x));
  s.none = none;
  s.x = at;
  if (decide) Note(at, kNone, from, fromId, kind);

  const Weight reopen = none + Weight{kRunRecord, 0};
  // Of the base runs of one value, a later one as cheap does all an
  // earlier one can, for longer; and of those that cannot age before the
  // end, the cheapest (the latest of equals) does all the others can.
  for (std::size_t i = 0; i < s.pieces.size();) {
    std::size_t next = i;
    while (next < s.pieces.size() && s.pieces[next].v == s.pieces[i].v) ++next;
    Weight later{kNever, 0};
    Weight ageless{kNever, 0};
    for (std::size_t j = next; j-- > i;) {
      Piece& p = s.pieces[j];
      if (p.gap.cost >= kNever) continue;
      if (p.gap >= later || (Ageless(p) && p.gap > ageless)) {
        p.gap = {kNever, 0};
        continue;
      }
      later = p.gap;
      if (Ageless(p)) ageless = std::min(ageless, p.gap);
    }
    i = next;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < s.pieces.size(); ++i) {
    Piece& p = s.pieces[i];
    p.live = p.gap.cost < kNever;
    if (at - p.sb >= limits_.maxLength) continue;
    if (mayDrop && p.live && p.gap >= reopen) p.live = false;
    // Where none is dropped, every one takes part at the next boundary
    // too, mostly: one without weight stays among them.
    bool keep = p.live || (!mayDrop && (!p.plain.Empty() || !p.run.Empty()));
    if (!keep && (!p.plain.Empty() || !p.run.Empty())) {
      if (CoveredByLater(i)) continue;
      // Put to sleep, it would be woken below at once if its top records
      // weigh less than opening it afresh (Wake takes exactly those), and
      // then join as it is, with their weight (the decision noted for it
      // above is the one a trace back finds first): it stays so, without
      // the round trip. Where a later base run of its value beats it again
      // and again, the trip was made at every byte.
      const Over over = OverRecords(p, at);
      if (over.weight.cost >= kNever) continue;
      if (over.weight < reopen) {
        p.gap = over.weight;
        p.live = keep = true;
      } else {
        Sleep(std::move(p));
      }
    }
    if (keep) {
      if (kept != i) s.pieces[kept] = std::move(p);
      ++kept;
    }
  }
  s.pieces.resize(kept);
  if (s.dormant.Count() > 0) Wake(decide);

  OpenHere(decide);
  AddStarts();
}

bool LayeredRecords::CoveredByLater(std::size_t i) const {
  // Say a layout has a top record over base run p from entry e's start to
  // some y, then goes on over p. Take instead the record from the start of
  // an entry f of a later base run q of the same value, no earlier than
  // e's and with a smaller key, over q to the same y, and go on the same
  // way over q: the record is no longer than e's, q lives longer than p,
  // run records still lie over equal bytes, and the weight is smaller by
  // key(e) - key(f), as what grows with y is the same. So when every entry
  // of p has such an f, no best layout has a top record over p, and p,
  // whose own weight between top records is gone, can go.
  const Piece& p = s_.pieces[i];
  const Piece* q = nullptr;
  for (std::size_t k = i + 1; k < s_.pieces.size() && s_.pieces[k].v == p.v; ++k) {
    if (!s_.pieces[k].plain.Empty() || !s_.pieces[k].run.Empty()) {
      q = &s_.pieces[k];
      break;
    }
  }
  if (q == nullptr) return false;
  // Keys grow with the start in a queue: the first entry of q from e's
  // start on is its cheapest there.
  const auto covers = [](const Queue& later, const Queue& entries) {
    std::size_t j = 0;
    for (std::size_t k = 0; k < entries.Size(); ++k) {
      while (j < later.Size() && later[j].st < entries[k].st) ++j;
      if (j == later.Size() || !(later[j].key < entries[k].key)) return false;
    }
    return true;
  };
  const bool runsCurrent = q->runEpoch == s_.runEpoch;
  return covers(q->plain, p.plain) && (p.run.Empty() || (runsCurrent && covers(q->run, p.run)));
}

void LayeredRecords::OpenHere(bool decide) {
  const std::int64_t at = s_.x;
  if (at >= end_ || !StartAllowed(at)) return;
  // The bytes whose last boundary a record may start at is this one: the
  // next, and past it those up to the next such boundary.
  std::int64_t next = at + 1;
  if (next == limits_.forbiddenStart) ++next;
  if (next > lastAllowed_) next = end_;
  next = std::min(next, end_);
  const bool opensHere = Must(at) && MayStart(modified_[at], at);
  if (next == at + 1) {
    if (opensHere) Open(modified_[at], false, decide);
    return;
  }
  bool open[256] = {};
  bool early[256] = {};
  open[modified_[at]] = opensHere;
  // Past the last start only the last byte's value may pay.
  for (std::int64_t later = at + 1; later < std::min(next, limits_.lastStart + 1); ++later) {
    if (Must(later)) open[modified_[later]] = early[modified_[later]] = true;
  }
  if (next == end_ && lateValue_ >= 0) open[lateValue_] = early[lateValue_] = true;
  for (int v = 0; v < 256; ++v) {
    if (open[v]) Open(static_cast<std::uint8_t>(v), early[v], decide);
  }
}

void LayeredRecords::Open(std::uint8_t value, bool early, bool decide) {
  State& s = s_;
  Piece piece;
  piece.v = value;
  piece.sb = s.x;
  piece.gap = s.none + Weight{kRunRecord, 0};
  if (!early && Ageless(piece)) {
    // One of the value that cannot age before the end, as cheap, does all
    // this one could.
    for (const Piece& p : s.pieces) {
      if (p.v == value && p.live && Ageless(p) && p.gap <= piece.gap) return;
    }
  }
  piece.live = true;
  piece.entered = early;
  if (early) {
    // The top records begun over no base hold this base from here on.
    const Weight opened{kRunRecord, -s.x};
    for (std::size_t i = 0; i < s.nonePlain.Size(); ++i) {
      piece.plain.Push({s.nonePlain[i].st, s.nonePlain[i].key + opened, true});
    }
    for (std::size_t i = 0; i < s.noneRun.Size(); ++i) {
      piece.run.Push({s.noneRun[i].st, s.noneRun[i].key + opened, true});
    }
  }
  piece.runEpoch = s.runEpoch;
  if (decide) Note(s.x, IdOf(piece), s.x, kNone, Kind::kOpen);
  Insert(std::move(piece));
}

void LayeredRecords::Insert(Piece&& piece) {
  std::vector<Piece>& pieces = s_.pieces;
  const auto at = std::upper_bound(pieces.begin(), pieces.end(), piece, [](const Piece& a, const Piece& b) {
    return a.v != b.v ? a.v < b.v : a.sb < b.sb;
  });
  pieces.insert(at, std::move(piece));
}

void LayeredRecords::Sleep(Piece&& piece) {
  State& s = s_;
  // A record's weight at its end x is its key plus what grows with x (see
  // Step); it beats the state without base plus a fresh opening once that,
  // less the same growth, passes the key less the opening.
  const Weight never{kFar, 0};
  const Weight plainDue =
      piece.plain.Empty() ? never : piece.plain.Front().key + Weight{kPlainHeader - kRunRecord, 0};
  const Weight runDue = piece.run.Empty() || piece.runEpoch != s.runEpoch
                            ? never
                            : piece.run.Front().key - Weight{kRunRecord, 0};
  const std::int64_t death = piece.sb + limits_.maxLength;
  // A plain record over this base from st, ending at some x, costs its key
  // plus what grows with x; one over no base from a later start st' with a
  // key k, then this value opened afresh at x (or at x - 1, under the
  // record's last byte, should no record start at x), writes the same
  // bytes after st' and costs k plus the same growth plus a run record.
  // Once k lies a record and more below the cheapest key, every layout
  // through this base's records is dearer than one without: it goes. That
  // needs a base run to be able to start where this one could still end.
  std::int64_t dropAbove = -kFar;
  if (!piece.plain.Empty() && death - 1 <= lastAllowed_) dropAbove = piece.plain.Front().key.cost - kRunRecord - 1;
  s.dormant.Add(std::move(piece), plainDue, runDue, death, s.runEpoch, dropAbove);
}

void LayeredRecords::WakeAll() {
  State& s = s_;
  woken_.clear();
  s.dormant.TakeAll(woken_);
  for (Piece& p : woken_) {
    if (p.runEpoch != s.runEpoch) p.run.Clear();
  }
  Join(woken_);
}

void LayeredRecords::Join(std::vector<Piece>& joining) {
  if (joining.empty()) return;
  const auto before = [](const Piece& a, const Piece& b) { return a.v != b.v ? a.v < b.v : a.sb < b.sb; };
  std::sort(joining.begin(), joining.end(), before);
  std::vector<Piece>& pieces = s_.pieces;
  merged_.clear();
  std::merge(std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()),
             std::make_move_iterator(joining.begin()), std::make_move_iterator(joining.end()),
             std::back_inserter(merged_), before);
  pieces.swap(merged_);
  joining.clear();
}

LayeredRecords::Over LayeredRecords::OverRecords(Piece& p, std::int64_t at) const {
  if (p.runEpoch != s_.runEpoch) p.run.Clear();
  const std::int64_t lowest = at - limits_.maxLength;
  p.plain.Expire(lowest);
  p.run.Expire(lowest);
  Over over{{kNever, 0}, Kind::kPlain, 0};
  if (!p.plain.Empty()) {
    over = {p.plain.Front().key + Weight{kPlainHeader + at * kByte, at},
            p.plain.Front().inherited ? Kind::kPlainInherited : Kind::kPlain, p.plain.Front().st};
  }
  if (!p.run.Empty() && p.run.Front().key + Weight{0, at} < over.weight) {
    over = {p.run.Front().key + Weight{0, at}, p.run.Front().inherited ? Kind::kRunInherited : Kind::kRun,
            p.run.Front().st};
  }
  return over;
}

void LayeredRecords::Wake(bool decide) {
  State& s = s_;
  const std::int64_t at = s.x;
  const Weight reopen = s.none + Weight{kRunRecord, 0};
  woken_.clear();
  s.dormant.TakeDue(s.none - Weight{at * kByte, at}, s.none - Weight{0, at}, at, woken_);
  joining_.clear();
  for (Piece& p : woken_) {
    if (at - p.sb >= limits_.maxLength) continue;
    const Over over = OverRecords(p, at);
    if (over.weight.cost >= kNever) continue;
    if (over.weight < reopen) {
      p.gap = over.weight;
      p.live = true;
      if (decide) Note(at, IdOf(p), over.from, kNone, over.kind);
      joining_.push_back(std::move(p));
    } else {
      Sleep(std::move(p));
    }
  }
  Join(joining_);
}

LayeredRecords::Dormant::Dormant(const Dormant& other)
    : count_(other.count_), changes_(other.changes_), runEpoch_(other.runEpoch_) {
  std::vector<std::uint32_t> moved(other.slots_.size(), ~std::uint32_t{0});
  for (std::size_t i = 0; i < other.slots_.size(); ++i) {
    if (!other.slots_[i].used) continue;
    moved[i] = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back(other.slots_[i]);
  }
  const auto later = [](const Due& a, const Due& b) { return a.at > b.at; };
  const auto copy = [&](const std::vector<Due>& from, std::vector<Due>& to) {
    for (const Due& due : from) {
      const Slot& slot = other.slots_[due.slot];
      if (slot.used && slot.version == due.version) to.push_back({due.at, moved[due.slot], due.version});
    }
    std::make_heap(to.begin(), to.end(), later);
  };
  copy(other.plain_, plain_);
  copy(other.run_, run_);
  copy(other.death_, death_);
  for (const Due& due : other.drop_) {
    const Slot& slot = other.slots_[due.slot];
    if (slot.used && slot.version == due.version) drop_.push_back({due.at, moved[due.slot], due.version});
  }
  std::make_heap(drop_.begin(), drop_.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
}

LayeredRecords::Dormant& LayeredRecords::Dormant::operator=(const Dormant& other) {
  if (this != &other) *this = Dormant(other);
  return *this;
}

void LayeredRecords::Dormant::Add(Piece&& piece, Weight plainDue, Weight runDue, std::int64_t death,
                                  std::uint64_t runEpoch, std::int64_t dropAbove) {
  if (runDue.cost < kFar) runEpoch_ = runEpoch;
  std::uint32_t slot;
  if (free_.empty()) {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  } else {
    slot = free_.back();
    free_.pop_back();
  }
  Slot& into = slots_[slot];
  into.piece = std::move(piece);
  into.used = true;
  const std::uint32_t version = ++into.version;
  const auto push = [&](std::vector<Due>& heap, Weight due) {
    if (due.cost >= kFar) return;
    heap.push_back({due, slot, version});
    std::push_heap(heap.begin(), heap.end(), [](const Due& a, const Due& b) { return a.at > b.at; });
  };
  push(plain_, plainDue);
  push(run_, runDue);
  push(death_, {death, 0});
  if (dropAbove > -kFar) {
    drop_.push_back({{dropAbove, 0}, slot, version});
    std::push_heap(drop_.begin(), drop_.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
  }
  ++count_;
  ++changes_;
  // Entries left by base runs taken meanwhile are swept out now and then.
  if (plain_.size() + run_.size() + death_.size() + drop_.size() > 8 * count_ + 4096) Rebuild();
}

template <typename MayGo>
void LayeredRecords::Dormant::Drop(std::int64_t key, const MayGo& mayGo) {
  const auto less = [](const Due& a, const Due& b) { return a.at < b.at; };
  while (!drop_.empty() && drop_.front().at.cost >= key) {
    const Due due = drop_.front();
    std::pop_heap(drop_.begin(), drop_.end(), less);
    drop_.pop_back();
    Slot& slot = slots_[due.slot];
    if (!slot.used || slot.version != due.version || !mayGo(slot.piece)) continue;
    slot.piece = Piece{};
    slot.used = false;
    free_.push_back(due.slot);
    --count_;
    ++changes_;
  }
}

void LayeredRecords::Dormant::Take(std::vector<Due>& heap, Weight below, std::vector<Piece>& out) {
  const auto later = [](const Due& a, const Due& b) { return a.at > b.at; };
  while (!heap.empty() && heap.front().at < below) {
    const Due due = heap.front();
    std::pop_heap(heap.begin(), heap.end(), later);
    heap.pop_back();
    Slot& slot = slots_[due.slot];
    if (!slot.used || slot.version != due.version) continue;
    out.push_back(std::move(slot.piece));
    slot.used = false;
    free_.push_back(due.slot);
    --count_;
    ++changes_;
  }
}

void LayeredRecords::Dormant::TakeDue(Weight plain, Weight run, std::int64_t at, std::vector<Piece>& out) {
  Take(plain_, plain, out);
  Take(run_, run, out);
  Take(death_, {at + 1, 0}, out);
}

void LayeredRecords::Dormant::TakeAll(std::vector<Piece>& out) {
  // In order of value and start, so that the search stays the same.
  const std::size_t first = out.size();
  for (Slot& slot : slots_) {
    if (slot.used) out.push_back(std::move(slot.piece));
  }
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
            [](const Piece& a, const Piece& b) { return a.v != b.v ? a.v < b.v : a.sb < b.sb; });
  const std::uint64_t changes = changes_ + 1;
  *this = Dormant{};
  changes_ = changes;
}

std::int64_t LayeredRecords::Dormant::FirstDeath() {
  // Entries of base runs taken meanwhile say nothing.
  const auto later = [](const Due& a, const Due& b) { return a.at > b.at; };
  while (!death_.empty() && (!slots_[death_.front().slot].used || slots_[death_.front().slot].version != death_.front().version)) {
    std::pop_heap(death_.begin(), death_.end(), later);
    death_.pop_back();
  }
  return death_.empty() ? kFar : death_.front().at.cost;
}

void LayeredRecords::Dormant::Rebuild() {
  const auto later = [](const Due& a, const Due& b) { return a.at > b.at; };
  for (std::vector<Due>* heap : {&plain_, &run_, &death_, &drop_}) {
    std::erase_if(*heap, [&](const Due& d) { return !slots_[d.slot].used || slots_[d.slot].version != d.version; });
    if (heap == &drop_) {
      std::make_heap(heap->begin(), heap->end(), [](const Due& a, const Due& b) { return a.at < b.at; });
    } else {
      std::make_heap(heap->begin(), heap->end(), later);
    }
  }
}

void LayeredRecords::AddStarts() {
  State& s = s_;
  const std::int64_t at = s.x;
  if (at >= end_) return;
  // A run record goes on only over equal bytes.
  if (at > start_ && modified_[at] != modified_[at - 1]) {
    s.noneRun.Clear();
    for (Piece& p : s.pieces) p.run.Clear();
    ++s.runEpoch;
  }
  if (!StartAllowed(at)) return;
  s.nonePlain.Push({at, s.none - Weight{at * kByte, 0}, false});
  s.noneRun.Push({at, s.none + Weight{kRunRecord, 0}, false});
  DropDormant();
  for (Piece& p : s.pieces) {
    // Over a base run opened here for this byte, a top record would write
    // the byte it was opened for: opened later, it would do as well.
    if (!p.live || (p.sb == at && !p.entered)) continue;
    p.plain.Push({at, p.gap - Weight{at * kByte, at}, false});
    p.run.Push({at, p.gap + Weight{kRunRecord, -at}, false});
    p.runEpoch = s.runEpoch;
  }
}

void LayeredRecords::DropDormant() {
  State& s = s_;
  if (s.dormant.Count() == 0 || s.nonePlain.Empty()) return;
  // The newest starts over no base are the latest, so later than any
  // record begun over a dormant base run. Run records over one go on only
  // within the stretch of equal bytes they began in, and then must be
  // beaten as the plain ones are.
  const auto last = [](const Queue& queue) { return queue[queue.Size() - 1]; };
  s.dormant.Drop(last(s.nonePlain).key.cost, [&](const Piece& p) {
    if (p.run.Empty() || p.runEpoch != s.runEpoch) return true;
    return !s.noneRun.Empty() && last(s.noneRun).key.cost + kRunRecord + 1 <= p.run.Front().key.cost;
  });
}

void LayeredRecords::Look(Probe& probe) const {
  probe.x = s_.x;
  probe.none = s_.none;
  probe.nonePlain = s_.nonePlain;
  probe.noneRun = s_.noneRun;
  probe.pieces = s_.pieces;
  probe.dormant = s_.dormant.Count();
  probe.dormantChanges = s_.dormant.Changes();
  probe.runEpoch = s_.runEpoch;
}

std::int64_t LayeredRecords::Repeats(const Probe& before, std::int64_t sameEnd, std::int64_t copyAt) {
  const State& after = s_;
  const std::int64_t was = before.x;
  const std::int64_t at = after.x;
  const std::int64_t length = limits_.maxLength;
  // Near "EOF" and the last start, what may start changes from boundary to
  // boundary.
  if (at >= lastAllowed_ - 1 || (at >= limits_.forbiddenStart - 2 && at <= limits_.forbiddenStart + 2)) return 0;
  if (after.none != before.none || after.pieces.size() != before.pieces.size()) return 0;
  if (after.dormant.Count() != before.dormant || after.dormant.Changes() != before.dormantChanges ||
      after.runEpoch != before.runEpoch) {
    return 0;
  }
  std::int64_t count = sameEnd - 1 - at;
  // Entries begun at the boundary before have moved on by one, their key
  // by what their base's weight grew less what grows with their end; the
  // others are as they were, and none may be outlived nor, by the newest
  // one's key falling to theirs, pushed out.
  const auto same = [&](const Queue& a, const Queue& b, Weight slope, Weight drift) {
    if (a.Size() != b.Size()) return false;
    const Weight step = drift - slope;
    for (std::size_t i = 0; i < a.Size(); ++i) {
      if (a[i].inherited != b[i].inherited) return false;
      if (a[i].st == b[i].st) {
        if (a[i].key != b[i].key) return false;
        count = std::min(count, b[i].st + length - at);
      } else if (a[i].st != was || b[i].st != at || b[i].key != a[i].key + step) {
        return false;
      } else if (i > 0) {
        const Weight gap = b[i].key - b[i - 1].key;
        if (step.cost < 0) count = std::min(count, (gap.cost - 1) / -step.cost);
        if (step.cost == 0 && step.overlap < 0 && gap.cost == 0) count = std::min(count, (gap.overlap - 1) / -step.overlap);
      }
    }
    return true;
  };
  if (!same(before.nonePlain, after.nonePlain, {kByte, 0}, {0, 0}) ||
      !same(before.noneRun, after.noneRun, {0, 0}, {0, 0})) {
    return 0;
  }
  drifts_.assign(after.pieces.size(), Weight{0, 0});
  for (std::size_t i = 0; i < after.pieces.size(); ++i) {
    const Piece& a = before.pieces[i];
    const Piece& b = after.pieces[i];
    if (a.v != b.v || a.live != b.live || a.entered != b.entered) return 0;
    if (a.gap != b.gap) {
      // A base run under a top run over other bytes: only the bytes written
      // twice grow. Its weight lies above the state without base and below
      // what would drop it, so no choice changes as it grows, until it
      // reaches that.
      const Weight reopen = after.none + Weight{kRunRecord, 0};
      if (b.gap != a.gap + Weight{0, 1} || !b.live || b.v == modified_[at] || b.gap <= after.none ||
          b.gap >= reopen) {
        return 0;
      }
      if (b.gap.cost == reopen.cost) count = std::min(count, reopen.overlap - b.gap.overlap - 1);
      drifts_[i] = {0, 1};
    }
    if (a.sb == b.sb) {
      count = std::min(count, b.sb + length - 1 - at);
    } else if (a.sb != was || b.sb != at) {
      return 0;
    }
    if (!same(a.plain, b.plain, {kByte, 1}, drifts_[i]) || !same(a.run, b.run, {0, 1}, drifts_[i])) return 0;
  }
  // Dormant base runs stay as they are until one ages.
  count = std::min(count, s_.dormant.FirstDeath() - 1 - at);
  // What may open stays the same.
  count = std::min(count, places_.StableAfter(modified_[at], at) - 1 - at);
  count = std::min(count, lastAllowed_ - 2 - at);
  if (at < limits_.forbiddenStart) count = std::min(count, limits_.forbiddenStart - 3 - at);
  count = std::min(count, copyAt - at);
  return std::max<std::int64_t>(count, 0);
}

std::int64_t LayeredRecords::DensePass(std::int64_t limit, bool decide) {
  State& s = s_;
  const std::int64_t at = s.x;
  // With no base run about, inside a plain record over no base that is
  // the cheapest way to every boundary, over bytes that must change and
  // differ from the one before, a step writes one more byte with that
  // record: the state without base grows by a byte, the newest plain start
  // (as dear as the one before, which it pushes out) and the one run start
  // (the byte before differs) move on by one, and nothing else changes, so
  // long as no base run may open, no record start is refused, and the
  // record has not reached its greatest length.
  if (!s.pieces.empty() || s.dormant.Count() > 0 || s.nonePlain.Size() < 2 || s.noneRun.Size() != 1) return 0;
  if (at >= lastAllowed_ - 1 || (at >= limits_.forbiddenStart - 3 && at <= limits_.forbiddenStart + 2)) return 0;
  // Starts between the record's and the newest are dearer than the
  // record's and cheaper than the newest: they stay as they are.
  const std::size_t newestAt = s.nonePlain.Size() - 1;
  const Entry& record = s.nonePlain[0];
  const Entry& newest = s.nonePlain[newestAt];
  const Entry& run = s.noneRun[0];
  if (newest.st != at || newest.key != record.key + Weight{kPlainHeader, 0} || newest.inherited ||
      s.none != record.key + Weight{kPlainHeader + at * kByte, 0} || run.st != at ||
      run.key != s.none + Weight{kRunRecord, 0} || run.inherited) {
    return 0;
  }
  // The boundaries reached, at + 1 to last, keep all that.
  std::int64_t last = std::min({limit, s.span.end, end_ - 1, record.st + limits_.maxLength, lastAllowed_ - 2,
                                places_.FirstReach(at + 1) - 1});
  if (at < limits_.forbiddenStart) last = std::min(last, limits_.forbiddenStart - 3);
  std::int64_t to = at;
  while (to < last && modified_[to + 1] != modified_[to]) ++to;
  const std::int64_t count = to - at;
  if (count <= 0) return 0;
  if (decide) {
    for (std::int64_t b = at + 1; b <= to; ++b) Note(b, kNone, record.st, kNone, Kind::kPlain);
  }
  s.none = s.none + Weight{count * kByte, 0};
  s.nonePlain[newestAt].st = to;
  s.noneRun[0] = {to, s.none + Weight{kRunRecord, 0}, false};
  s.runEpoch += static_cast<std::uint64_t>(count);
  s.x = to;
  return count;
}

void LayeredRecords::Pass(std::int64_t count) {
  State& s = s_;
  const std::int64_t at = s.x;
  const auto times = [&](Weight w) { return Weight{w.cost * count, w.overlap * count}; };
  const auto move = [&](Queue& queue, Weight slope, Weight drift) {
    for (std::size_t i = 0; i < queue.Size(); ++i) {
      if (queue[i].st != at) continue;
      queue[i].st += count;
      queue[i].key = queue[i].key + times(drift - slope);
    }
  };
  move(s.nonePlain, {kByte, 0}, {0, 0});
  move(s.noneRun, {0, 0}, {0, 0});
  for (std::size_t i = 0; i < s.pieces.size(); ++i) {
    Piece& p = s.pieces[i];
    if (p.sb == at) p.sb += count;
    p.gap = p.gap + times(drifts_[i]);
    move(p.plain, {kByte, 1}, drifts_[i]);
    move(p.run, {0, 1}, drifts_[i]);
  }
  s.x += count;
  DropDormant();
}

void LayeredRecords::Note(std::int64_t x, std::uint64_t id, std::int64_t from, std::uint64_t fromId, Kind kind) {
  decisions_.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(from), id, fromId, kind});
}

LayeredRecords::Decision LayeredRecords::DecisionAt(std::int64_t x, std::uint64_t id, std::int64_t& since) const {
  since = x;
  auto it = std::lower_bound(decisions_.begin(), decisions_.end(), x,
                             [](const Decision& d, std::int64_t at) { return d.x < at; });
  for (; it != decisions_.end() && it->x == x; ++it) {
    if (it->id == id) return *it;
  }
  // Inside boundaries passed in one step: the decision at its first, with
  // what began at the boundary before and at this one moved on.
  const auto pass = std::lower_bound(passed_.begin(), passed_.end(), x,
                                     [](const Passed& p, std::int64_t at) { return p.x + p.count < at; });
  if (pass != passed_.end() && pass->x < x) {
    const std::int64_t shift = x - pass->x;
    // Positions at base, the first boundary, or the one before it move by.
    const auto moved = [](std::int64_t at, std::int64_t base, std::int64_t by) {
      return at == base || at == base - 1 ? at + by : at;
    };
    const auto movedId = [&](std::uint64_t piece, std::int64_t base, std::int64_t by) {
      if (piece == kNone) return piece;
      const auto sb = static_cast<std::int64_t>((piece - 1) / 256);
      return static_cast<std::uint64_t>(moved(sb, base, by)) * 256 + (piece - 1) % 256 + 1;
    };
    const std::uint64_t first = movedId(id, x, -shift);
    for (std::size_t i = pass->from; i < pass->to; ++i) {
      const Decision& d = decisions_[i];
      if (d.id != first) continue;
      // A base that does not move on takes the same decision at every
      // boundary passed.
      if (first == id) since = pass->x + 1;
      return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(moved(d.from, pass->x, shift)), id,
              movedId(d.fromId, pass->x, shift), d.kind};
    }
  }
  throw std::logic_error("the layered search lost its way back at offset " + std::to_string(x));
}

void LayeredRecords::Trace(std::vector<DiffRecord>& records) {
  std::vector<DiffRecord> top, base;
  const auto valueOf = [](std::uint64_t id) { return static_cast<std::uint8_t>((id - 1) % 256); };
  const auto startOf = [](std::uint64_t id) { return static_cast<std::int64_t>((id - 1) / 256); };
  const auto addBase = [&](std::uint64_t id, std::int64_t end) {
    const std::int64_t start = startOf(id);
    base.push_back({start, static_cast<std::int32_t>(end - start), true, valueOf(id)});
  };
  const auto addTop = [&](std::int64_t start, std::int64_t end, bool run) {
    top.push_back({start, static_cast<std::int32_t>(end - start), run, run ? modified_[start] : std::uint8_t{0}});
  };
  std::int64_t x = end_;
  std::uint64_t id = kNone;
  std::int64_t baseEnd = 0;
  std::size_t searched = copies_.size();
  while (x != start_ || id != kNone) {
    if (x == start_) {
      // Opened at the start, before any step.
      addBase(id, baseEnd);
      id = kNone;
      continue;
    }
    // The stretch whose steps reached x: after the last copy before it.
    const auto copy = std::lower_bound(copies_.begin(), copies_.end(), x,
                                       [](const State& state, std::int64_t at) { return state.x < at; });
    if (copy == copies_.begin()) throw std::logic_error("the layered search went back past its start");
    const auto block = static_cast<std::size_t>(copy - copies_.begin()) - 1;
    if (block != searched) {
      s_ = copies_[block];
      decisions_.clear();
      passed_.clear();
      Run(block + 1 < copies_.size() ? copies_[block + 1].x : end_, false, true);
      searched = block;
    }
    std::int64_t since = x;
    const Decision d = DecisionAt(x, id, since);
    switch (d.kind) {
      case Kind::kStart:
        throw std::logic_error("the layered search began twice");
      case Kind::kSkip:
        x = d.from;
        break;
      case Kind::kGap:
        // Bytes that need no top record, each the same way since since.
        x = since - 1;
        break;
      case Kind::kPlain:
      case Kind::kRun:
        addTop(d.from, x, d.kind == Kind::kRun);
        x = d.from;
        break;
      case Kind::kPlainInherited:
      case Kind::kRunInherited:
        addTop(d.from, x, d.kind == Kind::kRunInherited);
        addBase(id, baseEnd);
        x = d.from;
        id = kNone;
        break;
      case Kind::kClose:
        baseEnd = x;
        id = d.fromId;
        break;
      case Kind::kOpen:
        addBase(id, baseEnd);
        id = kNone;
        break;
    }
  }
  std::reverse(top.begin(), top.end());
  std::reverse(base.begin(), base.end());

  // The layout found must be the one the weight was computed for.
  if (WeightOfLayers(base, top) != best_) {
    throw std::logic_error("the layered records traced back do not match their weight");
  }
  AppendInPatchOrder(base, top, records);
}
