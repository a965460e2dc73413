#pragma once
// The smallest set of IPS records over two layers for a stretch of the
// target, exact: base run records written first, then plain and run
// records on top of them, each layer without overlaps of its own. A byte
// no top record writes must be right already: under a base run of its
// value, or with no base run under it and not needing a change.
//
// Sizes as in the patch (5 bytes of header and the data for a plain
// record, 8 for a run), every limit of the format kept. Among layouts of
// the least size the one with the fewest records wins, then the one with
// the fewest bytes written twice; the rest of the order is the search's
// own, fixed.
//
// The search goes through the bytes once. Its state at a boundary is the
// base (none, or a run of value v from some start) times the top (between
// records, or inside a plain or run record from some start), kept as the
// cheapest weight of each base between top records plus, for each base,
// the top records it may be inside of as queues of starts. A base run that
// costs as much as closing every base and opening it afresh is dropped, so
// only a few are alive at once; where BaseRunPlaces shows none can pay, none
// is opened. Long stretches of equal bytes where the state repeats itself
// are passed in one step. The layout is traced back from copies of the
// state kept along the way, by searching each stretch between two copies
// again.

#include <array>
#include <cstdint>
#include <vector>

#include "diff/base_run_places.h"
#include "diff/change_scan.h"
#include "diff/ips_limits.h"
#include "diff/layer_search_inputs.h"
#include "diff/layer_weight.h"
#include "diff/optimal_records.h"
#include "patch/byte_view.h"

class LayeredRecords : private LayerSearchInputs {
 public:
  // passes: whether a state that repeats itself over equal bytes is passed
  // in one step (always, but in the test that holds this against going
  // byte by byte).
  LayeredRecords(ByteSpan original, ByteSpan modified, const IpsLimits& limits, const BaseRunPlaces& places,
                 bool passes = true);

  // Finds the best layout for the bytes to write in [first, end), which no
  // record outside writes next to (as for OptimalRecords::Solve); first
  // and end - 1 are bytes to write. When the best layout has bytes written
  // twice, appends its records in patch order (each base run before the
  // records on top of it) and returns true; otherwise a layout without
  // overlaps is as small, and it returns false, appending nothing. Throws
  // std::logic_error should the search fail itself.
  bool Solve(std::int64_t first, std::int64_t end, std::vector<DiffRecord>& records);

  // The size, records and bytes written twice of the best layout that
  // Solve found last (without "PATCH" and "EOF").
  std::int64_t Size() const;
  std::int64_t Records() const;
  std::int64_t Overlap() const { return best_.overlap; }

 private:
  using Weight = LayerWeight;
  // A top record that may start at st: the weight of what lies before it
  // and of the record itself, less what grows with its end (see the .cpp).
  struct Entry {
    std::int64_t st;
    Weight key;
    bool inherited;  // a record begun before its base run, over no base
    bool operator==(const Entry&) const = default;
  };
  // The starts of one kind of record over one base, cheapest first and
  // latest last: a later start must be dearer to be kept. The first few
  // are held in place, as most queues hold no more.
  class Queue {
   public:
    bool Empty() const { return head_ == size_; }
    std::size_t Size() const { return size_ - head_; }
    const Entry& Front() const { return At(head_); }
    const Entry& operator[](std::size_t i) const { return At(head_ + i); }
    Entry& operator[](std::size_t i) { return At(head_ + i); }
    void Push(const Entry& entry);
    void Expire(std::int64_t lowest);
    void Clear() {
      head_ = size_ = 0;
      spill_.clear();
    }

   private:
    static constexpr std::uint32_t kHeld = 3;
    const Entry& At(std::size_t i) const { return i < kHeld ? held_[i] : spill_[i - kHeld]; }
    Entry& At(std::size_t i) { return i < kHeld ? held_[i] : spill_[i - kHeld]; }
    std::array<Entry, kHeld> held_;
    std::vector<Entry> spill_;
    std::uint32_t head_ = 0;
    std::uint32_t size_ = 0;
  };
  // A base run of value v from sb that may still pay.
  struct Piece {
    std::uint8_t v;
    bool live;     // its weight between top records is kept
    bool entered;  // top records may start where it starts
    std::int64_t sb;
    Weight gap;  // between top records, at the boundary reached
    Queue plain;
    Queue run;
    std::uint64_t runEpoch;  // the stretch of equal bytes its run records are over
  };
  // Base runs not between top records, kept for the top records begun
  // over them, and looked at again only once one of those records may
  // pay: when the state without base, less what grows with the records'
  // ends, has passed a threshold, or the base run has aged.
  class Dormant {
   public:
    Dormant() = default;
    // A copy holds only the base runs held, and what they are due for.
    Dormant(const Dormant& other);
    Dormant& operator=(const Dormant& other);
    Dormant(Dormant&&) = default;
    Dormant& operator=(Dormant&&) = default;
    // runEpoch: the stretch of equal bytes its run records, if any, are over.
    // dropAbove: a cost; the base run goes for good once a top record over
    // no base can start at a key of no more (see Sleep).
    void Add(Piece&& piece, Weight plainDue, Weight runDue, std::int64_t death, std::uint64_t runEpoch,
             std::int64_t dropAbove);
    // Drops every base run whose dropAbove is at least key, but those
    // mayGo refuses, which stay as they are.
    template <typename MayGo>
    void Drop(std::int64_t key, const MayGo& mayGo);
    // Moves into out every base run whose plain threshold is below plain,
    // run threshold below run, or death at most at.
    void TakeDue(Weight plain, Weight run, std::int64_t at, std::vector<Piece>& out);
    void TakeAll(std::vector<Piece>& out);
    std::size_t Count() const { return count_; }
    // Whether one may have run records over the stretch of equal bytes epoch.
    bool MayRunOver(std::uint64_t epoch) const { return count_ > 0 && runEpoch_ == epoch; }
    // Drops every one: where none can pay on.
    void Clear() {
      const std::uint64_t changes = changes_ + 1;
      *this = Dormant{};
      changes_ = changes;
    }
    std::uint64_t Changes() const { return changes_; }
    std::int64_t FirstDeath();

   private:
    struct Slot {
      Piece piece;
      std::uint32_t version = 0;
      bool used = false;
    };
    struct Due {
      Weight at;
      std::uint32_t slot;
      std::uint32_t version;
    };
    void Take(std::vector<Due>& heap, Weight below, std::vector<Piece>& out);
    void Rebuild();

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::vector<Due> plain_, run_, death_;  // heaps, least first
    std::vector<Due> drop_;                 // a heap, greatest first
    std::size_t count_ = 0;
    std::uint64_t changes_ = 0;
    std::uint64_t runEpoch_ = ~std::uint64_t{0};  // of the last one added with run records
  };
  // Everything the search carries from one boundary to the next.
  struct State {
    std::int64_t x = 0;  // the boundary reached
    Weight none{};       // no base, between top records
    Queue nonePlain;
    Queue noneRun;
    std::vector<Piece> pieces;  // by value, then start
    Dormant dormant;
    std::uint64_t runEpoch = 0;  // counts the stretches of equal bytes
    // Where the scan of the bytes to write stands.
    ChangeScan scan;
    Span span{};              // the next stretch, or the one inside
    std::int64_t gapFrom = 0;  // where the bytes between stretches began
    bool apart = false;        // whether that gap lets the two sides be solved apart
  };
  enum class Kind : std::uint8_t {
    kStart,           // the stretch's start
    kSkip,            // from a boundary before a gap solved apart
    kGap,             // the byte before needs no top record
    kPlain,           // a plain record from `from` ends here
    kRun,             // a run record from `from` ends here
    kPlainInherited,  // a plain record from `from`, over no base until the piece's start
    kRunInherited,    // a run record likewise
    kClose,           // the base run fromId ends here
    kOpen,            // the base run opens here
  };
  // How the state of base id was reached at boundary x (offsets stay
  // below 2^31).
  struct Decision {
    std::int32_t x;
    std::int32_t from;
    std::uint64_t id;
    std::uint64_t fromId;
    Kind kind;
  };

  static std::uint64_t IdOf(const Piece& piece) { return static_cast<std::uint64_t>(piece.sb) * 256 + piece.v + 1; }
  // Whether a base run cannot reach its greatest length before the end.
  bool Ageless(const Piece& piece) const { return piece.sb + limits_.maxLength >= end_; }
  bool StartAllowed(std::int64_t at) const { return limits_.StartAllowed(at); }
  // Whether a base run of value may pay when it starts at at (see
  // BaseRunPlaces): one reaching past the last start only if its value is
  // the last byte to write's, which then lies there.
  bool MayStart(std::uint8_t value, std::int64_t at) const {
    return places_.MayStart(value, at) || PaysPastLastStart(value, at, lateValue_);
  }
  void Begin(std::int64_t first);
  // Goes on from the state s_ to boundary to (or end_), keeping copies of
  // the state (keepCopies) or decisions.
  void Run(std::int64_t to, bool keepCopies, bool decide);
  void Step(std::int64_t x, bool must, bool decide);
  // Opens the base runs that may start at the boundary reached.
  void OpenHere(bool decide);
  void Open(std::uint8_t value, bool early, bool decide);
  void Sleep(Piece&& piece);
  // Drops the dormant base runs a top record over no base now beats.
  void DropDormant();
  void WakeAll();
  void Wake(bool decide);
  // The weight at boundary at of the cheapest top record over a base run
  // that ends there, and the record; its queues brought up to at.
  struct Over {
    Weight weight;
    Kind kind;
    std::int64_t from;
  };
  Over OverRecords(Piece& p, std::int64_t at) const;
  // Whether every top record begun over the base run at index i of the
  // state's is beaten by one over a later base run of its value.
  bool CoveredByLater(std::size_t i) const;
  // Moves pieces into the state's, keeping them in order.
  void Join(std::vector<Piece>& joining);
  std::vector<Piece> woken_, joining_, merged_;  // reused by the above
  void Insert(Piece&& piece);
  void AddStarts();
  // What Repeats compares of the state: all but the dormant base runs.
  struct Probe {
    std::int64_t x = 0;
    Weight none{};
    Queue nonePlain;
    Queue noneRun;
    std::vector<Piece> pieces;
    std::size_t dormant = 0;
    std::uint64_t dormantChanges = 0;
    std::uint64_t runEpoch = 0;
  };
  void Look(Probe& probe) const;
  // How many bytes on from s_.x the state can pass in one step, having just
  // repeated itself from before; 0 when it did not.
  std::int64_t Repeats(const Probe& before, std::int64_t segmentEnd, std::int64_t copyAt);
  std::vector<Weight> drifts_;  // by piece: what its weight grows by a step, as Repeats found
  void Pass(std::int64_t count);
  // Passes the boundaries, up to limit, where a plain record over no base
  // just goes on writing bytes that differ from one another (see the
  // .cpp), as single steps would; returns how many.
  std::int64_t DensePass(std::int64_t limit, bool decide);
  void Note(std::int64_t x, std::uint64_t id, std::int64_t from, std::uint64_t fromId, Kind kind);
  // since: the first boundary from which on to x the decision is the same.
  Decision DecisionAt(std::int64_t x, std::uint64_t id, std::int64_t& since) const;
  void Trace(std::vector<DiffRecord>& records);

  std::int64_t start_ = 0;  // the first boundary
  std::int64_t end_ = 0;
  int lateValue_ = -1;  // the last byte to write's, if it lies past the last start
  State s_;
  Weight best_{};
  std::vector<State> copies_;  // the state at boundaries along the way, the first at start_
  std::vector<Decision> decisions_;  // of the stretch searched again, by boundary
  // Boundaries (x, x + count] passed in one step, whose decisions are those
  // at x, [from, to) of decisions_, moved on.
  struct Passed {
    std::int64_t x;
    std::int64_t count;
    std::size_t from;
    std::size_t to;
  };
  std::vector<Passed> passed_;
};
