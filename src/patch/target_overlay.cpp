/*
 * Collects changes to a file in memory, page by page, and writes them out in Flush. Write and Fill
 * both go through Apply, which advances position_ and takes each page from CurrentPage, loaded
 * from the file on first use. Each page tracks one changed range, and Flush sends just those
 * ranges.
 */
#include "patch/target_overlay.h"

#include <algorithm>
#include <cstring>

TargetOverlay::TargetOverlay(FileRoutines& files, FileHandle target)
    : files_(files), target_(target) {}

TargetOverlay::Page& TargetOverlay::CurrentPage() {
  const std::size_t index = static_cast<std::size_t>(position_ / kPageSize);
  if (index >= pages_.size()) pages_.resize(index + 1);
  Page& page = pages_[index];
  if (!page.bytes) {
    page.bytes = std::make_unique<std::uint8_t[]>(kPageSize);  // zeroed
    files_.Seek(target_, static_cast<std::uint64_t>(index) * kPageSize);
    std::size_t filled = 0;
    // A read may return less than asked, so this repeats until the page is full or nothing more
    // comes; the rest stays zero.
    while (filled < kPageSize) {
      const std::size_t got = files_.ReadUpTo(target_, page.bytes.get() + filled, kPageSize - filled);
      if (got == 0) break;
      filled += got;
    }
  }
  return page;
}

template <typename Put>
void TargetOverlay::Apply(std::size_t count, Put put) {
  while (count > 0) {
    Page& page = CurrentPage();
    const std::size_t within = static_cast<std::size_t>(position_ % kPageSize);
    const std::size_t step = std::min(count, kPageSize - within);
    put(page.bytes.get() + within, step);
    // One range spans separate writes: 10 to 20 widened by 40 to 50 becomes 10 to 50, and the
    // bytes between go back as loaded.
    page.changedBegin = std::min(page.changedBegin, within);
    page.changedEnd = std::max(page.changedEnd, within + step);
    position_ += step;
    count -= step;
  }
}

void TargetOverlay::Write(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* from = bytes.data();
  Apply(bytes.size(), [&](std::uint8_t* to, std::size_t step) {
    std::memcpy(to, from, step);
    from += step;
  });
}

void TargetOverlay::Fill(std::uint8_t value, std::size_t count) {
  Apply(count, [&](std::uint8_t* to, std::size_t step) { std::memset(to, value, step); });
}

void TargetOverlay::Flush() {
  // Neighbouring changed stretches that meet at a page boundary go out as
  // one write.
  std::size_t index = 0;
  while (index < pages_.size()) {
    const Page& first = pages_[index];
    if (first.changedBegin >= first.changedEnd) {
      ++index;
      continue;
    }
    std::size_t last = index;
    // Testing changedEnd > 0 keeps out an unchanged page whose range is 0 to 0.
    while (last + 1 < pages_.size() && pages_[last].changedEnd == kPageSize &&
           pages_[last + 1].changedBegin == 0 && pages_[last + 1].changedEnd > 0) {
      ++last;
    }
    // One seek serves the whole run, since each page's range starts where the previous one ended.
    files_.Seek(target_, static_cast<std::uint64_t>(index) * kPageSize + first.changedBegin);
    for (std::size_t i = index; i <= last; ++i) {
      const Page& page = pages_[i];
      files_.Write(target_, page.bytes.get() + page.changedBegin, page.changedEnd - page.changedBegin);
    }
    index = last + 1;
  }
}
