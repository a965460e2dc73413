#pragma once
// The smallest patch found the slow, plain way, to hold pakwright diff's
// answers against:
// - Exhaustive: every layout of non-overlapping records, tried one by one
//   (tiny files only).
// - Reference: the cheapest layout for every boundary in turn, every
//   possible last record tried (files of a few hundred bytes).
// Both take the model as the diff states it: the bytes that must be
// written, and the size and order of layouts.

#include <cstdint>
#include <optional>
#include <vector>

#include "diff/ips_limits.h"
#include "patch/ips_walk.h"
#include "patch/byte_view.h"

namespace diff_oracle {

struct Record {
  std::int64_t start;
  std::int64_t length;
  bool run;
  bool operator==(const Record&) const = default;
};
using Layout = std::vector<Record>;

inline std::int64_t SizeOf(const Layout& layout) {
  std::int64_t size = 5 + 3;
  for (const Record& record : layout) size += record.run ? 8 : 5 + record.length;
  return size;
}

// Smaller first, then fewer records, then, from the last record back, a
// plain record before a run and a later start before an earlier one.
inline bool Better(const Layout& a, const Layout& b) {
  if (SizeOf(a) != SizeOf(b)) return SizeOf(a) < SizeOf(b);
  if (a.size() != b.size()) return a.size() < b.size();
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i].run != b[i].run) return !a[i].run;
    if (a[i].start != b[i].start) return a[i].start > b[i].start;
  }
  return false;
}

// Every byte both files hold that differs; past the original's end every
// byte that is not zero, and the last one.
inline std::vector<bool> MustWrite(const Bytes& original, const Bytes& modified) {
  std::vector<bool> must(modified.size());
  for (std::size_t i = 0; i < modified.size(); ++i) {
    must[i] = i < original.size() ? original[i] != modified[i] : modified[i] != 0 || i + 1 == modified.size();
  }
  return must;
}

inline bool AllEqual(const Bytes& bytes, std::int64_t start, std::int64_t length) {
  for (std::int64_t i = 1; i < length; ++i) {
    if (bytes[static_cast<std::size_t>(start + i)] != bytes[static_cast<std::size_t>(start)]) return false;
  }
  return true;
}

// A record that starts with the first byte it must write (or, where no
// record may start there, at the nearest offset before it where one may)
// and ends with the last.
inline bool Tight(const Record& record, const std::vector<bool>& must, const IpsLimits& limits) {
  std::int64_t first = record.start;
  while (first < record.start + record.length && !must[static_cast<std::size_t>(first)]) ++first;
  if (first == record.start + record.length || !must[static_cast<std::size_t>(record.start + record.length - 1)]) {
    return false;
  }
  std::int64_t start = std::min(first, limits.lastStart);
  if (start == limits.forbiddenStart) --start;
  return record.start == start;
}

struct Exhaustive {
  std::optional<Layout> cheapest;  // least size, then fewest records, of all layouts
  std::optional<Layout> best;      // the first in Better's order of the tight layouts
};

inline void Try(const Bytes& modified, const std::vector<bool>& must, const IpsLimits& limits, std::int64_t at,
                Layout& chosen, Exhaustive& found) {
  const auto size = static_cast<std::int64_t>(modified.size());
  if (at == size) {
    const auto cheaper = [](const Layout& a, const Layout& b) {
      return SizeOf(a) != SizeOf(b) ? SizeOf(a) < SizeOf(b) : a.size() < b.size();
    };
    if (!found.cheapest || cheaper(chosen, *found.cheapest)) found.cheapest = chosen;
    bool tight = true;
    for (const Record& record : chosen) tight = tight && Tight(record, must, limits);
    if (tight && (!found.best || Better(chosen, *found.best))) found.best = chosen;
    return;
  }
  if (!must[static_cast<std::size_t>(at)]) Try(modified, must, limits, at + 1, chosen, found);
  if (!limits.StartAllowed(at)) return;
  for (std::int64_t length = 1; length <= limits.maxLength && at + length <= size; ++length) {
    for (const bool run : {false, true}) {
      if (run && !AllEqual(modified, at, length)) continue;
      chosen.push_back({at, length, run});
      Try(modified, must, limits, at + length, chosen, found);
      chosen.pop_back();
    }
  }
}

// Tries every layout: some 3^n of them for n bytes.
inline Exhaustive Search(const Bytes& original, const Bytes& modified, const IpsLimits& limits) {
  const std::vector<bool> must = MustWrite(original, modified);
  Exhaustive found;
  Layout chosen;
  Try(modified, must, limits, 0, chosen, found);
  return found;
}

// The best tight layout, built boundary by boundary: the best layout up to
// a boundary after a byte that must change ends with some record [j, x),
// and is the best layout up to j followed by it.
inline Layout Reference(const Bytes& original, const Bytes& modified, const IpsLimits& limits) {
  const std::vector<bool> must = MustWrite(original, modified);
  std::int64_t end = 0;
  for (std::size_t i = 0; i < must.size(); ++i) {
    if (must[i]) end = static_cast<std::int64_t>(i) + 1;
  }
  struct Best {
    std::int64_t size = 0;
    std::int64_t records = 0;
    bool skip = true;
    bool run = false;
    std::int64_t from = 0;
  };
  std::vector<Best> best(static_cast<std::size_t>(end) + 1);
  for (std::int64_t x = 1; x <= end; ++x) {
    Best& here = best[static_cast<std::size_t>(x)];
    if (!must[static_cast<std::size_t>(x - 1)]) {
      here = best[static_cast<std::size_t>(x - 1)];
      here.skip = true;
      here.from = x - 1;
      continue;
    }
    std::optional<Best> pick;
    for (std::int64_t j = x - 1; j >= 0 && x - j <= limits.maxLength; --j) {
      if (!limits.StartAllowed(j)) continue;
      const Best& before = best[static_cast<std::size_t>(j)];
      for (const bool run : {false, true}) {
        if (run && !AllEqual(modified, j, x - j)) continue;
        const Best option{before.size + (run ? 8 : 5 + x - j), before.records + 1, false, run, j};
        // j falls, so an equal option found later has an earlier start.
        const bool better = !pick || option.size < pick->size ||
                            (option.size == pick->size &&
                             (option.records < pick->records ||
                              (option.records == pick->records && pick->run && !run)));
        if (better) pick = option;
      }
    }
    here = *pick;
  }
  Layout layout;
  for (std::int64_t x = end; x > 0;) {
    const Best& here = best[static_cast<std::size_t>(x)];
    if (!here.skip) layout.insert(layout.begin(), {here.from, x - here.from, here.run});
    x = here.from;
  }
  return layout;
}

// The records a patch holds, in payload order.
inline Layout RecordsOf(const Bytes& patch) {
  Layout layout;
  for (const IpsRecord& record : WalkIps(patch).records) {
    layout.push_back({record.offset, record.size > 0 ? record.size : record.runLength, record.size == 0});
  }
  return layout;
}

}  // namespace diff_oracle
