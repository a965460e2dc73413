#include "diff/target_check.h"

#include <algorithm>
#include <cstring>

#include "diff/change_scan.h"

TargetCheck::TargetCheck(ByteSpan original, ByteSpan modified)
    : original_(original),
      modified_(modified),
      expected_(std::max(original.size(), modified.size())),
      length_(original.size()),
      kept_(original.size()) {}

std::uint64_t TargetCheck::FirstUnfit(std::uint64_t from, std::uint64_t to) const {
  const std::uint8_t* const original = original_.data();
  const std::uint8_t* const modified = modified_.data();
  const std::uint64_t modifiedSize = modified_.size();
  // Most often the bytes passed over are the original's, kept, and the
  // same in modified: one comparison answers.
  if (to <= std::min(kept_, modifiedSize) && std::memcmp(original + from, modified + from, to - from) == 0) return to;
  // Each part of [from, to) compares one source of the byte left there with
  // one source of the byte the file must hold.
  const auto part = [&](std::uint64_t end, auto first) -> std::optional<std::uint64_t> {
    end = std::min(end, to);
    if (from >= end) return std::nullopt;
    const std::uint64_t found = first(static_cast<std::int64_t>(from), static_cast<std::int64_t>(end));
    from = end;
    if (found < end) return found;
    return std::nullopt;
  };
  const auto same = [&](std::int64_t a, std::int64_t b) { return FirstDifference(original, modified, a, b); };
  const auto zeroModified = [&](std::int64_t a, std::int64_t b) { return FirstOther(modified, 0, a, b); };
  const auto zeroOriginal = [&](std::int64_t a, std::int64_t b) { return FirstOther(original, 0, a, b); };
  const auto fits = [&](std::int64_t, std::int64_t b) { return b; };
  // The original's bytes kept, against modified, or past modified's end
  // against themselves.
  if (auto found = part(std::min(kept_, modifiedSize), same)) return *found;
  if (auto found = part(kept_, fits)) return *found;
  // Zeros, against modified, or past its end against the original's tail.
  if (auto found = part(modifiedSize, zeroModified)) return *found;
  if (auto found = part(expected_, zeroOriginal)) return *found;
  // Nothing may stand past the expected end.
  return from;
}

std::uint64_t TargetCheck::FirstWrong(std::uint64_t position, const std::uint8_t* bytes, std::uint64_t count) const {
  const std::uint64_t end = position + count;
  const std::uint64_t inModified = std::clamp<std::uint64_t>(modified_.size(), position, end);
  if (position < inModified) {
    const auto at = static_cast<std::uint64_t>(
        FirstDifference(bytes, modified_.data() + position, 0, static_cast<std::int64_t>(inModified - position)));
    if (at < inModified - position) return position + at;
  }
  const std::uint64_t inOriginal = std::clamp<std::uint64_t>(expected_, inModified, end);
  if (inModified < inOriginal) {
    const std::uint64_t skip = inModified - position;
    const auto at = static_cast<std::uint64_t>(FirstDifference(bytes + skip, original_.data() + inModified, 0,
                                                               static_cast<std::int64_t>(inOriginal - inModified)));
    if (at < inOriginal - inModified) return inModified + at;
  }
  return inOriginal;
}

void TargetCheck::Report(std::uint64_t offset) {
  if (!wrong_ || offset < *wrong_) wrong_ = offset;
}

void TargetCheck::Write(std::uint64_t position, const std::uint8_t* bytes, std::uint64_t count) {
  if (count == 0) return;
  const std::uint64_t end = position + count;
  // Every byte written must be the one the file must hold, so whatever
  // writes come later, written bytes end right.
  if (end > modified_.size() || std::memcmp(bytes, modified_.data() + position, count) != 0) {
    const std::uint64_t wrong = FirstWrong(position, bytes, count);
    if (wrong < end) Report(wrong);
  }
  length_ = std::max(length_, end);

  if (!written_.empty()) {
    Stretch& last = written_.back();
    // Writes in file order make one stretch, as long as the bytes they pass
    // over need no write; one that overlaps the last joins it.
    const bool joins = position >= last.start && (position <= last.end || FirstUnfit(last.end, position) == position);
    if (joins) {
      last.end = std::max(last.end, end);
      return;
    }
  }
  written_.push_back({position, end});
}

void TargetCheck::SetLength(std::uint64_t length) {
  if (length < length_) {
    kept_ = std::min(kept_, length);
    // What was written past the cut is gone.
    std::erase_if(written_, [&](const Stretch& stretch) { return stretch.start >= length; });
    for (Stretch& stretch : written_) stretch.end = std::min(stretch.end, length);
  }
  length_ = length;
}

std::optional<std::string> TargetCheck::Problem() {
  std::sort(written_.begin(), written_.end(), [](const Stretch& a, const Stretch& b) { return a.start < b.start; });
  const std::uint64_t checked = std::min(length_, expected_);
  std::uint64_t cursor = 0;
  for (const Stretch& stretch : written_) {
    if (stretch.start > cursor) {
      const std::uint64_t to = std::min(stretch.start, checked);
      if (cursor < to) {
        const std::uint64_t unfit = FirstUnfit(cursor, to);
        if (unfit < to) Report(unfit);
      }
    }
    cursor = std::max(cursor, stretch.end);
  }
  if (cursor < checked) {
    const std::uint64_t unfit = FirstUnfit(cursor, checked);
    if (unfit < checked) Report(unfit);
  }
  if (wrong_) return "the patched file differs at " + OffsetText(static_cast<std::size_t>(*wrong_));
  if (length_ != expected_) {
    return "the patched file is " + std::to_string(length_) + " bytes long, not " + std::to_string(expected_);
  }
  return std::nullopt;
}
