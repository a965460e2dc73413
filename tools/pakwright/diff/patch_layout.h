#pragma once
// The diff's records for the stretches of bytes to write, taken in file
// order and handed on in file order, a group at a time.
//
// Stretches apart by a gap no cheapest layout writes across are solved
// apart, as groups. In the layered layout a base run may also lie across
// such a gap: groups where BaseRunPlaces shows one may pay, with the gaps
// between them within its reach, are solved together (by UnlimitedLayers,
// or by LayeredRecords where that cannot be sure), a record length after
// the scan has passed them (so that every place where one may pay is
// known); where the best layout has no bytes written twice,
// they are solved as groups after all, so the patch is then the one the
// disjoint layout gives.

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "diff/base_run_places.h"
#include "diff/change_scan.h"
#include "diff/ips_limits.h"
#include "diff/optimal_records.h"
#include "diff/unlimited_layers.h"
#include "patch/byte_view.h"

enum class DiffLayout {
  kLayered,   // base runs under other records where that is smaller
  kDisjoint,  // no record writes a byte another writes
};

class PatchLayout {
 public:
  using Sink = std::function<void(std::span<const DiffRecord>)>;
  // The views must outlive this; sink takes each group's records.
  PatchLayout(ByteSpan original, ByteSpan modified, const IpsLimits& limits, DiffLayout layout, Sink sink);

  // The next stretch of bytes to write, in file order.
  void Add(const Span& span);
  // After the last stretch: hands on what is left.
  void Finish();

  // Bytes of the records handed on that later records write again.
  std::int64_t Overwritten() const { return overwritten_; }

 private:
  // A group's first stretch, its last, and all of them unless it has too
  // many to hold (then the scan finds them again).
  struct Group {
    Span first;
    Span last;
    std::span<const Span> spans;
    bool held;
    std::int64_t longest;  // the length of its longest stretch
  };
  // Gathers the stretches of one group at a time.
  class Cutter {
   public:
    // Whether the next stretch begins a new group.
    bool Cuts(const Span& span, const std::uint8_t* modified, const IpsLimits& limits) const;
    void Add(const Span& span);
    bool Gathering() const { return gathering_; }
    Group Gathered() const { return {first_, last_, spans_, held_, longest_}; }
    void Clear();

   private:
    std::vector<Span> spans_;
    Span first_{};
    Span last_{};
    bool held_ = true;
    bool gathering_ = false;
    std::int64_t longest_ = 0;
  };
  // A group closed and not yet settled; its stretches, if held, are
  // [from, to) of pendingSpans_.
  struct Pending {
    Span first;
    Span last;
    std::size_t from;
    std::size_t to;
    bool held;
    std::int64_t longest;
  };

  void SolveApart(const Group& group);
  void Close();
  void Settle(const Group& group);
  void SolveTogether();

  ByteSpan original_;
  ByteSpan modified_;
  IpsLimits limits_;
  DiffLayout layout_;
  Sink sink_;
  Cutter cutter_;
  OptimalRecords optimum_;
  std::vector<DiffRecord> records_;
  std::int64_t overwritten_ = 0;
  // The layered layout's: where base runs may pay, the groups closed but
  // not yet settled, and the groups being joined [togetherFirst_,
  // togetherEnd_).
  BaseRunPlaces places_;
  UnlimitedLayers unlimited_;
  std::deque<Pending> pending_;
  std::vector<Span> pendingSpans_;
  std::size_t pendingSpansDone_ = 0;  // those before are settled
  bool together_ = false;
  std::int64_t togetherFirst_ = 0;
  std::int64_t togetherEnd_ = 0;
  std::int64_t togetherLongest_ = 0;  // the longest stretch among them
};
