#include "ips/overwritten_bytes.h"

#include <algorithm>
#include <iterator>
#include <map>

std::uint64_t OverwrittenBytes(std::span<const IpsRecord> records) {
  // From the last record back: the stretches written by the records after
  // the one looked at, joined where they meet.
  std::map<std::uint64_t, std::uint64_t> later;  // start to end
  std::uint64_t overwritten = 0;
  for (auto record = records.rbegin(); record != records.rend(); ++record) {
    const std::uint64_t first = record->offset;
    const std::uint64_t last = first + (record->size > 0 ? record->size : record->runLength);
    if (first == last) continue;
    std::uint64_t start = first, end = last;
    auto it = later.upper_bound(first);
    if (it != later.begin() && std::prev(it)->second >= first) --it;
    // Each stretch that meets the record: its common bytes counted, and
    // the two joined.
    while (it != later.end() && it->first <= last) {
      if (it->second > first && it->first < last) {
        overwritten += std::min(last, it->second) - std::max(first, it->first);
      }
      start = std::min(start, it->first);
      end = std::max(end, it->second);
      it = later.erase(it);
    }
    later.emplace(start, end);
  }
  return overwritten;
}
