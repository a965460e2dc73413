#pragma once
// Stretches over which any top record costs a layout at least length - 5
// bytes more than leaving them in a gap would, found ahead of a search
// over two layers: for gaps with no base run under them, bytes that need
// no change; for gaps over a base run of value v, bytes of v. A stretch
// counts where no run record can hold any of its bytes but on its own (no
// two bytes beside each other in it or at its edges alike, or, of v, a
// whole stretch of v): a top record over it is then plain records' bytes
// (a byte each), runs within it (8 each), and at most one plain record
// going across it, which a layout with a gap there splits for a header.

#include <cstdint>
#include <vector>

#include "diff/change_scan.h"
#include "diff/ips_limits.h"
#include "patch/byte_view.h"

class GapSavings {
 public:
  static constexpr int kNoBase = 256;

  // Both views must outlive this.
  GapSavings(ByteSpan original, ByteSpan modified, const IpsLimits& limits)
      : original_(original), modified_(modified), limits_(limits) {}

  // Forgets what was found; the stretches then lie in [start, end).
  void Reset(std::int64_t start, std::int64_t end);
  // The end of the first stretch by which those starting after x (of the
  // kind for gaps over base, a value or kNoBase) save bound bytes in all,
  // or -1 if they do not before end. x must not go back by more than a
  // stretch from one call to the next for the same base: stretches passed
  // are forgotten (the answer then is later, never wrong).
  std::int64_t Reach(std::int64_t x, int base, std::int64_t bound);

 private:
  struct Stretch {
    std::int64_t start;
    std::int64_t end;
    std::int64_t total;  // the savings of it and all before it
  };
  struct Found {
    std::vector<Stretch> stretches;
    std::size_t after = 0;  // the first that may start after the last x asked about
    std::size_t reach = 0;  // where the sum reached the bound last
    std::int64_t scanned = 0;  // for a value: where to look on from
    bool asked = false;
  };
  // Appends the next stretch of the kind; false at end_.
  bool FindNext(Found& found, int base);
  bool FindUnchanged(Found& found);  // between the stretches of bytes to write
  bool FindValue(Found& found, std::uint8_t value);
  void Add(Found& found, std::int64_t start, std::int64_t end);

  ByteSpan original_;
  ByteSpan modified_;
  IpsLimits limits_;
  std::int64_t start_ = 0;
  std::int64_t end_ = 0;
  Found found_[kNoBase + 1];
  std::vector<int> used_;  // the kinds asked about since Reset
  // The bytes to write from start_ on, for the stretches between them, and
  // the end of the last found.
  ChangeScan changes_;
  std::int64_t lastChangeEnd_ = -1;
  bool changesLeft_ = true;  // none found yet at or past end_
};
