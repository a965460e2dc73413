#include "diff/base_run_places.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace {

constexpr std::int64_t kFar = std::numeric_limits<std::int64_t>::max() / 4;

std::uint64_t Word(const std::uint8_t* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The first start in [from, to) of four equal bytes, or to; a start needs
// three bytes after it, so to is at most size - 3.
std::int64_t FirstFourEqual(const std::uint8_t* bytes, std::int64_t from, std::int64_t to, std::int64_t size) {
  std::int64_t at = from;
  // Eight starts at a time: byte k of the words from at, at + 1, at + 2 and
  // at + 3 are bytes k to k + 3, so byte k of equal is zero where they are
  // all the same. The lowest zero byte's mark is exact.
  for (; at + 8 <= to && at + 11 <= size; at += 8) {
    const std::uint64_t w0 = Word(bytes + at), w1 = Word(bytes + at + 1), w2 = Word(bytes + at + 2),
                        w3 = Word(bytes + at + 3);
    const std::uint64_t equal = (w0 ^ w1) | (w1 ^ w2) | (w2 ^ w3);
    const std::uint64_t marks = (equal - 0x0101010101010101u) & ~equal & 0x8080808080808080u;
    if (marks != 0) return at + std::countr_zero(marks) / 8;
  }
  for (; at < to; ++at) {
    if (bytes[at] == bytes[at + 1] && bytes[at + 1] == bytes[at + 2] && bytes[at + 2] == bytes[at + 3]) return at;
  }
  return to;
}

// The first position of the stretch of bytes equal to value that ends at
// to (exclusive), reading back no further than 0.
std::int64_t RunStartBefore(const std::uint8_t* bytes, std::uint8_t value, std::int64_t to) {
  const std::uint64_t spread = 0x0101010101010101u * value;
  std::int64_t at = to;
  while (at >= 8 && Word(bytes + at - 8) == spread) at -= 8;
  while (at > 0 && bytes[at - 1] == value) --at;
  return at;
}

}  // namespace

BaseRunPlaces::BaseRunPlaces(ByteSpan modified, const IpsLimits& limits)
    : modified_(modified.data()), size_(static_cast<std::int64_t>(modified.size())), limits_(limits) {
  // What a base run from such a start can write.
  const std::int64_t window = limits.maxLength + 2;
  if (limits.forbiddenStart < size_) {
    eofValue_ = modified_[limits.forbiddenStart];
    special_.push_back({limits.forbiddenStart - window, limits.forbiddenStart + window});
  }
  if (limits.lastStart + 1 < size_) special_.push_back({limits.lastStart - window, kFar});
}

bool BaseRunPlaces::NearEof(std::uint8_t value, std::int64_t at) const {
  const std::int64_t window = limits_.maxLength + 2;
  return value == eofValue_ && at > limits_.forbiddenStart - window && at <= limits_.forbiddenStart + 1;
}

void BaseRunPlaces::Note(const Span& span) {
  const std::int64_t length = limits_.maxLength;
  // Four equal bytes holding a byte of the span start at most three bytes
  // before it.
  std::int64_t at = std::max({span.start - 3, searchedTo_, std::int64_t{0}});
  const std::int64_t to = std::min(span.end, size_ - 3);
  while (at < to) {
    const std::int64_t four = FirstFourEqual(modified_, at, to, size_);
    if (four == to) break;
    const std::uint8_t value = modified_[four];
    const std::int64_t runStart = RunStartBefore(modified_, value, four);
    const std::int64_t runEnd = FirstOther(modified_, value, four + 4, size_);
    // Four equal bytes holding a byte that must change start from here on
    // (no earlier stretch reached this run) to the run's last four.
    const std::int64_t firstMust = std::max(runStart, span.start);
    const std::int64_t firstFour = std::max(runStart, firstMust - 3);
    const std::int64_t lastFour = runEnd - 4;
    const Interval starts{std::max<std::int64_t>(0, firstFour + 4 - length), lastFour + 1};
    if (starts.from < starts.to) {
      Add(starts_[value], starts);
      if (runStart > 0) Add(starts_[modified_[runStart - 1]], starts);
      if (runEnd < size_) Add(starts_[modified_[runEnd]], starts);
      Add(reach_, {starts.from, lastFour + length});
    }
    searchedTo_ = at = runEnd;
  }
  searchedTo_ = std::max(searchedTo_, to);
}

void BaseRunPlaces::Add(std::vector<Interval>& intervals, Interval interval) {
  // Intervals come in order of their starts.
  if (!intervals.empty() && interval.from <= intervals.back().to) {
    intervals.back().to = std::max(intervals.back().to, interval.to);
  } else {
    intervals.push_back(interval);
  }
}

bool BaseRunPlaces::Holds(const std::vector<Interval>& intervals, std::int64_t at) {
  const auto after = std::upper_bound(intervals.begin(), intervals.end(), at,
                                      [](std::int64_t x, const Interval& i) { return x < i.from; });
  return after != intervals.begin() && std::prev(after)->to > at;
}

bool BaseRunPlaces::MayStart(std::uint8_t value, std::int64_t at) const {
  return Holds(starts_[value], at) || NearEof(value, at);
}

std::int64_t BaseRunPlaces::StableAfter(std::uint8_t value, std::int64_t at) const {
  // Where NearEof's answer changes, and the caller's near the last start ...
  const std::int64_t window = limits_.maxLength + 2;
  std::int64_t next = kFar;
  for (const std::int64_t edge : {limits_.forbiddenStart - window + 1, limits_.forbiddenStart + 2,
                                  limits_.lastStart - window + 1}) {
    if (edge > at) next = std::min(next, edge);
  }
  // ... and the intervals' for the value.
  const std::vector<Interval>& intervals = starts_[value];
  const auto after = std::upper_bound(intervals.begin(), intervals.end(), at,
                                      [](std::int64_t x, const Interval& i) { return x < i.from; });
  if (after != intervals.end()) next = std::min(next, after->from);
  if (after != intervals.begin() && std::prev(after)->to > at) next = std::min(next, std::prev(after)->to);
  return next;
}

bool BaseRunPlaces::MayReach(std::int64_t from, std::int64_t to) const {
  for (const Interval& i : special_) {
    if (i.from < to && i.to > from) return true;
  }
  const auto it = std::lower_bound(reach_.begin(), reach_.end(), from,
                                   [](const Interval& i, std::int64_t x) { return i.to <= x; });
  return it != reach_.end() && it->from < to;
}

std::int64_t BaseRunPlaces::FirstReach(std::int64_t from) const {
  // A start MayStart allows lies in reach_ or, near "EOF" and the last
  // start, in special_.
  std::int64_t first = kFar;
  for (const Interval& i : special_) {
    if (i.to > from) first = std::min(first, std::max(from, i.from));
  }
  const auto it = std::lower_bound(reach_.begin(), reach_.end(), from,
                                   [](const Interval& i, std::int64_t x) { return i.to <= x; });
  if (it != reach_.end()) first = std::min(first, std::max(from, it->from));
  return first;
}

bool BaseRunPlaces::MayCover(std::int64_t from, std::int64_t to) const {
  // Through the intervals of both kinds that follow on from one another.
  for (std::int64_t at = from; at < to;) {
    std::int64_t next = at;
    for (const Interval& i : special_) {
      if (i.from <= at && i.to > next) next = i.to;
    }
    const auto after = std::upper_bound(reach_.begin(), reach_.end(), at,
                                        [](std::int64_t x, const Interval& i) { return x < i.from; });
    if (after != reach_.begin()) next = std::max(next, std::prev(after)->to);
    if (next <= at) return false;
    at = next;
  }
  return true;
}
