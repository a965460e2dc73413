/*
 * Merges the base runs and top records into patch order, and weighs such a layout. Both functions
 * walk the layers side by side with an index that only moves forward, so each layer must come in
 * file order without overlaps of its own.
 */
#include "diff/layer_order.h"

#include <algorithm>
#include <utility>

void AppendInPatchOrder(const std::vector<DiffRecord>& base, const std::vector<DiffRecord>& top,
                        std::vector<DiffRecord>& records) {
  std::vector<std::pair<std::int64_t, const DiffRecord*>> order;
  order.reserve(base.size() + top.size());
  std::size_t t = 0;
  for (const DiffRecord& b : base) {
    while (t < top.size() && top[t].start + top[t].length <= b.start) ++t;
    const bool under = t < top.size() && top[t].start < b.start + b.length;
    // Doubled starts leave room to break ties: base keys are even, top keys odd. A base run from
    // 10 under a top record from 8 gets 16, just before that record's 17.
    order.push_back({2 * std::min(b.start, under ? top[t].start : b.start), &b});
  }
  for (const DiffRecord& r : top) order.push_back({2 * r.start + 1, &r});
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [key, record] : order) records.push_back(*record);
}

LayerWeight WeightOfLayers(const std::vector<DiffRecord>& base, const std::vector<DiffRecord>& top) {
  LayerWeight weight{0, 0};
  for (const DiffRecord& r : top) {
    weight.cost += r.run ? LayerWeight::kRunRecord : LayerWeight::kPlainHeader + r.length * LayerWeight::kByte;
  }
  weight.cost += static_cast<std::int64_t>(base.size()) * LayerWeight::kRunRecord;
  std::size_t t = 0;
  for (const DiffRecord& b : base) {
    while (t < top.size() && top[t].start + top[t].length <= b.start) ++t;
    // A separate index, as a top record may reach over the next base run too.
    for (std::size_t u = t; u < top.size() && top[u].start < b.start + b.length; ++u) {
      weight.overlap += std::min(top[u].start + top[u].length, b.start + b.length) - std::max(top[u].start, b.start);
    }
  }
  return weight;
}
