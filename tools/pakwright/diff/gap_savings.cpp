/*
 * Finds stretches lazily, one list per kind, and answers Reach from the running totals kept in
 * them. Reset comes first: it sets the range and restarts the change scan. Reach moves two indices
 * forward and calls FindNext when either runs off the list, so the scan goes no further than the
 * questions need. The kNoBase list is fed by the shared change scan, a value's list from its own
 * scan position.
 */
#include "diff/gap_savings.h"

#include <algorithm>

void GapSavings::Reset(std::int64_t start, std::int64_t end) {
  // Clears the kinds asked about and leaves the rest of the 257 entries alone.
  for (const int base : used_) found_[base] = Found{};
  used_.clear();
  start_ = start;
  end_ = end;
  changes_ = ChangeScan(original_, modified_, start);
  lastChangeEnd_ = -1;
  changesLeft_ = true;
}

std::int64_t GapSavings::Reach(std::int64_t x, int base, std::int64_t bound) {
  Found& found = found_[base];
  if (!found.asked) {
    found.asked = true;
    found.scanned = start_;
    used_.push_back(base);
  }
  std::vector<Stretch>& stretches = found.stretches;
  // Stretches passed are dropped once they are most of what is held.
  if (found.after >= 4096 && 2 * found.after >= stretches.size()) {
    stretches.erase(stretches.begin(), stretches.begin() + static_cast<std::ptrdiff_t>(found.after));
    found.reach -= std::min(found.reach, found.after);
    found.after = 0;
  }
  while (true) {
    if (found.after == stretches.size() && !FindNext(found, base)) return -1;
    if (stretches[found.after].start > x) break;
    ++found.after;
  }
  const std::int64_t before = found.after == 0 ? 0 : stretches[found.after - 1].total;
  found.reach = std::max(found.reach, found.after);
  while (true) {
    if (found.reach == stretches.size() && !FindNext(found, base)) return -1;
    if (stretches[found.reach].total - before >= bound) return stretches[found.reach].end;
    ++found.reach;
  }
}

bool GapSavings::FindNext(Found& found, int base) {
  return base == kNoBase ? FindUnchanged(found) : FindValue(found, static_cast<std::uint8_t>(base));
}

void GapSavings::Add(Found& found, std::int64_t start, std::int64_t end) {
  const std::int64_t before = found.stretches.empty() ? 0 : found.stretches.back().total;
  // Covering a stretch from 10 to 18 adds 8 - 5 = 3 to the total. Both finders pass at least 6
  // bytes, so totals strictly grow.
  found.stretches.push_back({start, end, before + (end - start - 5)});
}

bool GapSavings::FindUnchanged(Found& found) {
  // The stretches between two of bytes to write; the record split there
  // starts at the second.
  const std::uint8_t* modified = modified_.data();
  while (changesLeft_) {
    Span change{};
    if (!changes_.Next(change) || change.start >= end_) {
      changesLeft_ = false;
      break;
    }
    const std::int64_t from = lastChangeEnd_, to = change.start;
    // Moved on before the tests below, so a change whose gap is rejected still bounds the next
    // gap.
    lastChangeEnd_ = change.end;
    if (from < 0 || to - from < 6 || !limits_.StartAllowed(to)) continue;
    bool alike = false;
    // Compares pairs from the last changed byte before the gap to the first one after it, so equal
    // bytes across either edge reject the stretch too.
    for (std::int64_t i = from - 1; i < to && !alike; ++i) alike = modified[i] == modified[i + 1];
    if (alike) continue;
    Add(found, from, to);
    return true;
  }
  return false;
}

bool GapSavings::FindValue(Found& found, std::uint8_t value) {
  // Whole stretches of the value, bytes beside them of others.
  const std::uint8_t* modified = modified_.data();
  while (found.scanned < end_) {
    const std::int64_t from = FirstEqual(modified, value, found.scanned, end_);
    const std::int64_t to = from < end_ ? FirstOther(modified, value, from, end_) : end_;
    found.scanned = to;
    // A stretch touching start_ or end_ may go on outside the range, so it is not known to be
    // whole.
    if (to >= end_ || from == start_ || to - from < 6 || !limits_.StartAllowed(to)) continue;
    Add(found, from, to);
    return true;
  }
  return false;
}
