#pragma once
// The smallest patch over two layers found the slow, plain way, to hold
// pakwright diff's layered layout against:
// - Exhaustive: every layout of base runs and records on top of them, tried
//   one by one and applied (files of a few bytes).
// - Reference: the cheapest way to each state of both layers, boundary by
//   boundary, no state left out (files of a few hundred bytes, short
//   records).
// A layout's cost is its size, then its records, then the bytes its base
// runs and top records both write.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "diff/ips_limits.h"
#include "patch/byte_view.h"

namespace layered_oracle {

struct Cost {
  std::int64_t size = 0;
  std::int64_t records = 0;
  std::int64_t overlap = 0;
  auto operator<=>(const Cost&) const = default;
};

struct Record {
  std::int64_t start;
  std::int64_t length;
  bool run;
  std::uint8_t value;  // of a run
};

struct Layout {
  std::vector<Record> base;  // runs only
  std::vector<Record> top;
};

inline Cost CostOf(const Layout& layout) {
  Cost cost{5 + 3, 0, 0};
  cost.size += 8 * static_cast<std::int64_t>(layout.base.size());
  for (const Record& r : layout.top) cost.size += r.run ? 8 : 5 + r.length;
  cost.records = static_cast<std::int64_t>(layout.base.size() + layout.top.size());
  for (const Record& b : layout.base) {
    for (const Record& t : layout.top) {
      cost.overlap += std::max<std::int64_t>(
          0, std::min(b.start + b.length, t.start + t.length) - std::max(b.start, t.start));
    }
  }
  return cost;
}

// What the file must be: MODIFIED, and past its end the rest of ORIGINAL.
inline Bytes Expected(const Bytes& original, const Bytes& modified) {
  Bytes expected = modified;
  if (original.size() > modified.size()) expected.insert(expected.end(), original.begin() + static_cast<std::ptrdiff_t>(modified.size()), original.end());
  return expected;
}

// The file the layout makes of ORIGINAL: base runs first, then the top.
inline Bytes Apply(const Bytes& original, const Bytes& modified, const Layout& layout) {
  Bytes file = original;
  const auto write = [&](const Record& r) {
    const auto end = static_cast<std::size_t>(r.start + r.length);
    if (file.size() < end) file.resize(end, 0);
    for (std::int64_t i = r.start; i < r.start + r.length; ++i) {
      file[static_cast<std::size_t>(i)] = r.run ? r.value : modified[static_cast<std::size_t>(i)];
    }
  };
  for (const Record& r : layout.base) write(r);
  for (const Record& r : layout.top) write(r);
  return file;
}

inline std::vector<bool> MustWrite(const Bytes& original, const Bytes& modified) {
  std::vector<bool> must(modified.size());
  for (std::size_t i = 0; i < modified.size(); ++i) {
    must[i] = i < original.size() ? original[i] != modified[i] : modified[i] != 0 || i + 1 == modified.size();
  }
  return must;
}

inline std::set<std::uint8_t> ValuesOf(const Bytes& modified) { return {modified.begin(), modified.end()}; }

inline bool AllEqual(const Bytes& bytes, std::int64_t start, std::int64_t length) {
  for (std::int64_t i = 1; i < length; ++i) {
    if (bytes[static_cast<std::size_t>(start + i)] != bytes[static_cast<std::size_t>(start)]) return false;
  }
  return true;
}

// Tries every layout: base runs of every value MODIFIED holds, and every
// set of records on top of them that leaves no byte wrong.
class Exhaustive {
 public:
  Exhaustive(const Bytes& original, const Bytes& modified, const IpsLimits& limits)
      : original_(original), modified_(modified), limits_(limits), must_(MustWrite(original, modified)),
        values_(ValuesOf(modified)), expected_(Expected(original, modified)) {
    Base(0);
  }
  std::optional<Cost> best;

 private:
  std::int64_t Size() const { return static_cast<std::int64_t>(modified_.size()); }

  // Whether what is chosen so far already costs more than the best found.
  bool Beaten() const {
    if (!best) return false;
    std::int64_t size = 8 + 8 * static_cast<std::int64_t>(layout_.base.size());
    for (const Record& r : layout_.top) size += r.run ? 8 : 5 + r.length;
    const auto records = static_cast<std::int64_t>(layout_.base.size() + layout_.top.size());
    return std::tie(size, records) > std::tie(best->size, best->records);
  }

  void Base(std::int64_t at) {
    if (Beaten()) return;
    if (at == Size()) {
      Top(0);
      return;
    }
    Base(at + 1);
    if (!limits_.StartAllowed(at)) return;
    for (std::int64_t length = 1; length <= limits_.maxLength && at + length <= Size(); ++length) {
      for (const std::uint8_t value : values_) {
        layout_.base.push_back({at, length, true, value});
        Base(at + length);
        layout_.base.pop_back();
      }
    }
  }

  // A byte no top record writes must be right already.
  bool RightWithoutTop(std::int64_t at) const {
    for (const Record& b : layout_.base) {
      if (at >= b.start && at < b.start + b.length) return modified_[static_cast<std::size_t>(at)] == b.value;
    }
    return !must_[static_cast<std::size_t>(at)];
  }

  void Top(std::int64_t at) {
    if (Beaten()) return;
    if (at == Size()) {
      if (Apply(original_, modified_, layout_) != expected_) return;
      const Cost cost = CostOf(layout_);
      if (!best || cost < *best) best = cost;
      return;
    }
    if (RightWithoutTop(at)) Top(at + 1);
    if (!limits_.StartAllowed(at)) return;
    for (std::int64_t length = 1; length <= limits_.maxLength && at + length <= Size(); ++length) {
      for (const bool run : {false, true}) {
        if (run && !AllEqual(modified_, at, length)) continue;
        layout_.top.push_back({at, length, run, modified_[static_cast<std::size_t>(at)]});
        Top(at + length);
        layout_.top.pop_back();
      }
    }
  }

  const Bytes& original_;
  const Bytes& modified_;
  IpsLimits limits_;
  std::vector<bool> must_;
  std::set<std::uint8_t> values_;
  Bytes expected_;
  Layout layout_;
};

// Boundary by boundary: a state is what covers the next byte from each
// layer, if anything, and since where. Every state is kept.
inline Cost Reference(const Bytes& original, const Bytes& modified, const IpsLimits& limits) {
  const std::vector<bool> must = MustWrite(original, modified);
  const std::set<std::uint8_t> values = ValuesOf(modified);
  const auto size = static_cast<std::int64_t>(modified.size());
  // base: -1 for none, else its value; top: 0 none, 1 plain, 2 run; each
  // with its start, packed in one number.
  const auto key = [](int base, std::int64_t baseStart, int top, std::int64_t topStart) {
    return static_cast<std::uint64_t>(base + 1) << 48 | static_cast<std::uint64_t>(baseStart) << 26 |
           static_cast<std::uint64_t>(top) << 24 | static_cast<std::uint64_t>(topStart);
  };
  std::unordered_map<std::uint64_t, Cost> states{{key(-1, 0, 0, 0), Cost{5 + 3, 0, 0}}};
  std::vector<std::tuple<int, std::int64_t, Cost>> bases, tops;
  for (std::int64_t x = 0; x < size; ++x) {
    const std::uint8_t byte = modified[static_cast<std::size_t>(x)];
    std::unordered_map<std::uint64_t, Cost> next;
    const auto offer = [&](std::uint64_t state, Cost cost) {
      auto [it, added] = next.emplace(state, cost);
      if (!added && cost < it->second) it->second = cost;
    };
    for (const auto& [state, cost] : states) {
      const int base = static_cast<int>(state >> 48) - 1;
      const auto baseStart = static_cast<std::int64_t>(state >> 26 & 0x3FFFFF);
      const int top = static_cast<int>(state >> 24 & 3);
      const auto topStart = static_cast<std::int64_t>(state & 0xFFFFFF);
      // What covers byte x from the base: the run going on, none, or one
      // opened here.
      bases.clear();
      if (base >= 0 && x + 1 - baseStart <= limits.maxLength) bases.push_back({base, baseStart, Cost{}});
      bases.push_back({-1, 0, Cost{}});
      if (limits.StartAllowed(x)) {
        for (const std::uint8_t v : values) bases.push_back({v, x, Cost{8, 1, 0}});
      }
      // And from the top.
      tops.clear();
      if (top == 1 && x + 1 - topStart <= limits.maxLength) tops.push_back({1, topStart, Cost{1, 0, 0}});
      if (top == 2 && x + 1 - topStart <= limits.maxLength && modified[static_cast<std::size_t>(topStart)] == byte) {
        tops.push_back({2, topStart, Cost{}});
      }
      tops.push_back({0, 0, Cost{}});
      if (limits.StartAllowed(x)) {
        tops.push_back({1, x, Cost{5 + 1, 1, 0}});
        tops.push_back({2, x, Cost{8, 1, 0}});
      }
      for (const auto& [b, bs, bc] : bases) {
        for (const auto& [t, ts, tc] : tops) {
          if (t == 0 && (b >= 0 ? byte != b : must[static_cast<std::size_t>(x)])) continue;
          Cost c = cost;
          c.size += bc.size + tc.size;
          c.records += bc.records + tc.records;
          c.overlap += (b >= 0 && t != 0) ? 1 : 0;
          offer(key(b, bs, t, ts), c);
        }
      }
    }
    states.swap(next);
  }
  Cost best = states.begin()->second;
  for (const auto& [state, cost] : states) best = std::min(best, cost);
  return best;
}

}  // namespace layered_oracle
