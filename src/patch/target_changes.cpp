#include "patch/target_changes.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <memory>

namespace {

constexpr std::size_t kWriteBlock = 1024 * 1024;

// Gathers bytes for the target and writes them a block at a time; bytes
// that follow one another on the target go out together.
class BlockWriter {
 public:
  BlockWriter(FileRoutines& files, FileHandle target)
      : files_(files), target_(target), block_(std::make_unique<std::uint8_t[]>(kWriteBlock)) {}

  void Copy(std::uint64_t position, const std::uint8_t* bytes, std::uint64_t count) {
    Put(position, count,
        [&](std::uint8_t* to, std::size_t done, std::size_t step) { std::memcpy(to, bytes + done, step); });
  }
  void Fill(std::uint64_t position, std::uint8_t value, std::uint64_t count) {
    Put(position, count, [&](std::uint8_t* to, std::size_t, std::size_t step) { std::memset(to, value, step); });
  }

  void Flush() {
    if (filled_ == 0) return;
    files_.Seek(target_, start_);
    files_.Write(target_, block_.get(), filled_);
    start_ += filled_;
    filled_ = 0;
  }

 private:
  template <class Bytes>
  void Put(std::uint64_t position, std::uint64_t count, Bytes bytes) {
    if (start_ + filled_ != position) {
      Flush();
      start_ = position;
    }
    for (std::uint64_t done = 0; done < count;) {
      if (filled_ == kWriteBlock) Flush();
      const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, kWriteBlock - filled_));
      bytes(block_.get() + filled_, static_cast<std::size_t>(done), step);
      filled_ += step;
      done += step;
    }
  }

  FileRoutines& files_;
  FileHandle target_;
  std::unique_ptr<std::uint8_t[]> block_;
  std::size_t filled_ = 0;
  std::uint64_t start_ = 0;
};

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

void TargetChanges::Compact() {
  std::vector<Change> kept;
  std::vector<std::uint8_t> keptData;
  for (const Piece& piece : VisiblePieces()) {
    const Change& change = changes_[piece.change];
    if (change.run) {
      kept.push_back({piece.start, piece.length, 0, change.runValue, true});
      continue;
    }
    kept.push_back({piece.start, piece.length, keptData.size(), 0, false});
    const auto from = data_.begin() + static_cast<std::ptrdiff_t>(change.dataAt + (piece.start - change.offset));
    keptData.insert(keptData.end(), from, from + static_cast<std::ptrdiff_t>(piece.length));
  }
  changes_ = std::move(kept);
  data_ = std::move(keptData);
}

void TargetChanges::WritePieces(FileRoutines& files, FileHandle target, const std::vector<Piece>& pieces,
                                std::uint64_t from, std::uint64_t to) const {
  BlockWriter writer(files, target);
  for (const Piece& piece : pieces) {
    const std::uint64_t begin = std::max(piece.start, from);
    const std::uint64_t end = std::min(piece.start + piece.length, to);
    if (begin >= end) continue;
    const Change& change = changes_[piece.change];
    if (change.run) {
      writer.Fill(begin, change.runValue, end - begin);
    } else {
      writer.Copy(begin, data_.data() + change.dataAt + (begin - change.offset), end - begin);
    }
  }
  writer.Flush();
}

void TargetChanges::Forget() {
  changes_.clear();
  data_.clear();
}

void TargetChanges::WriteTo(FileRoutines& files, FileHandle target) {
  WritePieces(files, target, VisiblePieces(), 0, std::numeric_limits<std::uint64_t>::max());
  Forget();
}

void TargetChanges::WriteGrowthFirst(FileRoutines& files, FileHandle target) {
  const std::vector<Piece> pieces = VisiblePieces();
  if (pieces.empty()) return;
  const std::uint64_t oldLength = files.Length(target);
  const std::uint64_t newLength = pieces.back().start + pieces.back().length;
  if (newLength > oldLength) {
    // Written, not just set: a length set past the end claims no disk
    // space, and the disk could then fill up under the records' writes.
    // Gaps between the new stretches read as zeros and are never written.
    try {
      WritePieces(files, target, pieces, oldLength, newLength);
    } catch (const FileError&) {
      // The file is left as it was; the growth's own failure is what the
      // user is told, whether or not the length could be set back.
      try {
        files.SetLength(target, oldLength);
      } catch (const FileError&) {
      }
      throw;
    }
  }
  WritePieces(files, target, pieces, 0, oldLength);
  Forget();
}
