#include "patch/target_changes.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>

namespace {

constexpr std::size_t kWriteBlock = 1024 * 1024;

}  // namespace

TargetChanges::TargetChanges(std::size_t expectedData) { data_.reserve(expectedData); }

void TargetChanges::AddPlain(std::uint32_t offset, std::size_t size) {
  changes_.push_back({offset, size, data_.size(), 0, false});
}

void TargetChanges::AppendData(std::span<const std::uint8_t> bytes) {
  data_.insert(data_.end(), bytes.begin(), bytes.end());
}

void TargetChanges::AddRun(std::uint32_t offset, std::size_t length, std::uint8_t value) {
  if (length > 0) changes_.push_back({offset, length, 0, value, true});
}

std::vector<TargetChanges::Piece> TargetChanges::VisiblePieces() const {
  std::vector<Piece> pieces;
  // Stretches already claimed by later changes: start -> end, disjoint and
  // not touching.
  std::map<std::uint64_t, std::uint64_t> covered;
  for (std::size_t index = changes_.size(); index-- > 0;) {
    std::uint64_t begin = changes_[index].offset;
    std::uint64_t end = begin + changes_[index].length;
    auto next = covered.upper_bound(begin);
    auto first = next;
    if (next != covered.begin() && std::prev(next)->second >= begin) first = std::prev(next);

    std::uint64_t cursor = begin;
    auto it = first;
    for (; it != covered.end() && it->first <= end; ++it) {
      if (it->first > cursor) pieces.push_back({cursor, it->first - cursor, index});
      cursor = std::max(cursor, it->second);
    }
    if (cursor < end) pieces.push_back({cursor, end - cursor, index});

    // Merge this change's stretch with every claimed one it meets.
    if (first != it) {
      begin = std::min(begin, first->first);
      end = std::max(end, std::prev(it)->second);
      covered.erase(first, it);
    }
    covered.emplace(begin, end);
  }
  std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.start < b.start; });
  return pieces;
}

void TargetChanges::WriteTo(FileRoutines& files, FileHandle target) {
  // Pieces that follow one another go out together, a block at a time.
  const auto block = std::make_unique<std::uint8_t[]>(kWriteBlock);
  std::size_t filled = 0;
  std::uint64_t blockStart = 0;
  auto flush = [&] {
    if (filled == 0) return;
    files.Seek(target, blockStart);
    files.Write(target, block.get(), filled);
    blockStart += filled;
    filled = 0;
  };
  for (const Piece& piece : VisiblePieces()) {
    if (blockStart + filled != piece.start) {
      flush();
      blockStart = piece.start;
    }
    const Change& change = changes_[piece.change];
    for (std::uint64_t done = 0; done < piece.length;) {
      if (filled == kWriteBlock) flush();
      const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(piece.length - done, kWriteBlock - filled));
      if (change.run) {
        std::memset(block.get() + filled, change.runValue, step);
      } else {
        std::memcpy(block.get() + filled, data_.data() + change.dataAt + (piece.start - change.offset) + done, step);
      }
      filled += step;
      done += step;
    }
  }
  flush();
  changes_.clear();
  data_.clear();
}
