#include "patch/target_changes.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <stdexcept>

#include "patch/block_writer.h"

namespace {

constexpr std::uint64_t kMostHeld = std::numeric_limits<std::uint32_t>::max();

// Room for the changes, taken from the data hint: a payload holds a record
// in every 6 bytes at most, but records of 16 bytes or more on average fit
// in room no larger than the data's (a change takes 16 bytes), and up to a
// million changes need no copying as they come. Past that the list grows.
constexpr std::size_t kPayloadPerChange = 16;
constexpr std::size_t kMostChangesReserved = 1 << 20;

}  // namespace

TargetChanges::TargetChanges(std::size_t expectedData) {
  data_.reserve(expectedData);
  changes_.reserve(std::min(expectedData / kPayloadPerChange, kMostChangesReserved));
}

void TargetChanges::Add(Change change) {
  if (change.offset < reach_) sortedApart_ = false;
  reach_ = std::max(reach_, std::uint64_t{change.offset} + change.length);
  volume_ += change.length;
  changes_.push_back(change);
}

void TargetChanges::AddPlain(std::uint32_t offset, std::size_t size) {
  if (size == 0) return;
  if (data_.size() > kMostHeld || size > kMostHeld) throw std::length_error("more changes than the target can hold");
  Add({offset, static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(data_.size()), 0, false});
}

void TargetChanges::AppendData(std::span<const std::uint8_t> bytes) {
  data_.insert(data_.end(), bytes.begin(), bytes.end());
}

void TargetChanges::AddRun(std::uint32_t offset, std::size_t length, std::uint8_t value) {
  if (length == 0) return;
  if (length > kMostHeld) throw std::length_error("more changes than the target can hold");
  Add({offset, static_cast<std::uint32_t>(length), 0, value, true});
}

template <class Write>
void TargetChanges::ForEachPiece(const std::vector<Piece>& resolved, std::uint64_t from, std::uint64_t to,
                                 Write write) const {
  // Either way the pieces are sorted and apart, so their ends are sorted
  // too: the first one to reach past from is found by halving.
  const auto walk = [&](const auto& pieces, auto start, auto length, auto change) {
    const auto first = std::partition_point(pieces.begin(), pieces.end(),
                                            [&](const auto& piece) { return start(piece) + length(piece) <= from; });
    for (auto it = first; it != pieces.end() && start(*it) < to; ++it) {
      const std::uint64_t begin = std::max<std::uint64_t>(start(*it), from);
      const std::uint64_t end = std::min<std::uint64_t>(start(*it) + length(*it), to);
      write(begin, end - begin, change(*it));
    }
  };
  if (sortedApart_) {
    walk(
        changes_, [](const Change& c) { return c.offset; }, [](const Change& c) { return c.length; },
        [](const Change& c) -> const Change& { return c; });
  } else {
    walk(
        resolved, [](const Piece& p) { return p.start; }, [](const Piece& p) { return p.length; },
        [&](const Piece& p) -> const Change& { return changes_[p.change]; });
  }
}

std::vector<TargetChanges::Piece> TargetChanges::VisiblePieces() const {
  std::vector<Piece> pieces;
  ForEachPiece(ResolvedUnlessSorted(), 0, std::numeric_limits<std::uint64_t>::max(),
               [&](std::uint64_t start, std::uint64_t length, const Change& change) {
                 pieces.push_back({start, length, static_cast<std::size_t>(&change - changes_.data())});
               });
  return pieces;
}

std::vector<TargetChanges::Piece> TargetChanges::ResolvedUnlessSorted() const {
  return sortedApart_ ? std::vector<Piece>{} : ResolvedPieces();
}

std::vector<TargetChanges::Piece> TargetChanges::ResolvedPieces() const {
  std::vector<Piece> pieces;
  pieces.reserve(changes_.size());
  // Stretches already claimed by later changes: start -> end, disjoint and
  // not touching.
  std::map<std::uint64_t, std::uint64_t> covered;
  // The nodes of stretches merged away, taken again for the next ones: the
  // map allocates no more nodes than it ever holds at once.
  std::vector<std::map<std::uint64_t, std::uint64_t>::node_type> spare;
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
      while (first != it) spare.push_back(covered.extract(first++));
    }
    if (spare.empty()) {
      covered.emplace_hint(it, begin, end);
    } else {
      auto node = std::move(spare.back());
      spare.pop_back();
      node.key() = begin;
      node.mapped() = end;
      covered.insert(it, std::move(node));
    }
  }
  std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.start < b.start; });
  return pieces;
}

void TargetChanges::Compact() {
  // Changes sorted and apart hide nothing of one another.
  if (sortedApart_) return;
  std::vector<Change> kept;
  std::vector<std::uint8_t> keptData;
  for (const Piece& piece : ResolvedPieces()) {
    const Change& change = changes_[piece.change];
    const auto start = static_cast<std::uint32_t>(piece.start);
    const auto length = static_cast<std::uint32_t>(piece.length);
    if (change.run) {
      kept.push_back({start, length, 0, change.runValue, true});
      continue;
    }
    kept.push_back({start, length, static_cast<std::uint32_t>(keptData.size()), 0, false});
    const auto from = data_.begin() + static_cast<std::ptrdiff_t>(change.dataAt + (piece.start - change.offset));
    keptData.insert(keptData.end(), from, from + static_cast<std::ptrdiff_t>(piece.length));
  }
  changes_ = std::move(kept);
  data_ = std::move(keptData);
  sortedApart_ = true;
  volume_ = 0;
  for (const Change& change : changes_) volume_ += change.length;
}

template <class Writer>
void TargetChanges::WritePieces(Writer& writer, const std::vector<Piece>& resolved, std::uint64_t from,
                                std::uint64_t to) const {
  ForEachPiece(resolved, from, to, [&](std::uint64_t begin, std::uint64_t length, const Change& change) {
    if (change.run) {
      writer.Fill(begin, change.runValue, length);
    } else {
      writer.Copy(begin, data_.data() + change.dataAt + (begin - change.offset), length);
    }
  });
  writer.Flush();
}

void TargetChanges::Forget() {
  changes_.clear();
  data_.clear();
  sortedApart_ = true;
  reach_ = 0;
  volume_ = 0;
}

void TargetChanges::WriteTo(FileRoutines& files, FileHandle target) {
  const std::vector<Piece> resolved = ResolvedUnlessSorted();
  BlockWriter writer(files, target, volume_);
  WritePieces(writer, resolved, 0, std::numeric_limits<std::uint64_t>::max());
  Forget();
}

void TargetChanges::WriteGrowthFirst(FileRoutines& files, FileHandle target) {
  if (changes_.empty()) return;
  const std::vector<Piece> resolved = ResolvedUnlessSorted();
  const std::uint64_t oldLength = files.Length(target);
  const std::uint64_t newLength = reach_;
  BlockWriter writer(files, target, volume_);
  if (newLength > oldLength) {
    // Written, not just set: a length set past the end claims no disk
    // space, and the disk could then fill up under the records' writes.
    // Gaps between the new stretches read as zeros and are never written.
    try {
      WritePieces(writer, resolved, oldLength, newLength);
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
  WritePieces(writer, resolved, 0, oldLength);
  Forget();
}
