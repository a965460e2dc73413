#include "patch/target_changes.h"

#include <algorithm>
#include <cstring>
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

// Changes that overlap are resolved into pieces sorted by where they
// start while there are at most kFewChanges of them, or one for every
// kBytesPerChange bytes of the stretch they reach; past that, sorting
// costs more than laying out every byte of that stretch.
constexpr std::size_t kBytesPerChange = 256;
constexpr std::size_t kFewChanges = 1024;

}  // namespace

TargetChanges::TargetChanges(std::size_t expectedData) {
  data_.reserve(expectedData);
  changes_.reserve(std::min(expectedData / kPayloadPerChange, kMostChangesReserved));
}

void TargetChanges::Add(Change change) {
  if (change.offset < reach_) sortedApart_ = false;
  lowest_ = std::min(lowest_, change.offset);
  reach_ = std::max(reach_, std::uint64_t{change.offset} + change.length);
  volume_ += change.length;
  changes_.push_back(change);
}

void TargetChanges::AddPlain(std::uint32_t offset, std::size_t size) {
  if (size == 0) return;
  if (data_.size() > kMostHeld || size > kTargetReach - std::min<std::uint64_t>(offset, kTargetReach)) {
    throw std::length_error("more changes than the target can hold");
  }
  Add({offset, static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(data_.size()), 0, false});
}

void TargetChanges::AppendData(std::span<const std::uint8_t> bytes) {
  data_.insert(data_.end(), bytes.begin(), bytes.end());
}

void TargetChanges::AddRun(std::uint32_t offset, std::size_t length, std::uint8_t value) {
  if (length == 0) return;
  if (length > kTargetReach - std::min<std::uint64_t>(offset, kTargetReach)) {
    throw std::length_error("more changes than the target can hold");
  }
  Add({offset, static_cast<std::uint32_t>(length), 0, value, true});
}

template <class Write>
void TargetChanges::ForEachPiece(const std::vector<Piece>& pieces, std::uint64_t from, std::uint64_t to,
                                 Write write) const {
  // Either way the pieces are sorted and apart, so their ends are sorted
  // too: the first one to reach past from is found by halving.
  const auto walk = [&](const auto& list, auto start, auto length, auto change) {
    const auto first = std::partition_point(list.begin(), list.end(),
                                            [&](const auto& piece) { return start(piece) + length(piece) <= from; });
    for (auto it = first; it != list.end() && start(*it) < to; ++it) {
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
        pieces, [](const Piece& p) { return p.start; }, [](const Piece& p) { return p.length; },
        [&](const Piece& p) -> const Change& { return changes_[p.change]; });
  }
}

std::vector<TargetChanges::Piece> TargetChanges::VisiblePieces() const {
  if (!sortedApart_) return ResolvedPieces();
  std::vector<Piece> pieces;
  ForEachPiece({}, 0, std::numeric_limits<std::uint64_t>::max(),
               [&](std::uint64_t start, std::uint64_t length, const Change& change) {
                 pieces.push_back({start, length, static_cast<std::size_t>(&change - changes_.data())});
               });
  return pieces;
}

template <class Part>
void TargetChanges::ForEachVisiblePart(ByteMarks& written, Part part) const {
  for (std::size_t index = changes_.size(); index-- > 0;) {
    const std::size_t from = changes_[index].offset - lowest_;
    written.Claim(from, from + changes_[index].length, [&](std::size_t begin, std::size_t end) {
      part(index, std::uint64_t{lowest_} + begin, std::uint64_t{end - begin});
    });
  }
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

void TargetChanges::Lay(std::uint8_t* laid, const Piece& piece) const {
  const Change& change = changes_[piece.change];
  std::uint8_t* const to = laid + (piece.start - lowest_);
  const auto length = static_cast<std::size_t>(piece.length);
  if (change.run) {
    std::memset(to, change.runValue, length);
  } else {
    std::memcpy(to, data_.data() + change.dataAt + (piece.start - change.offset), length);
  }
}

TargetChanges::Resolved TargetChanges::Resolve() const {
  Resolved resolved;
  if (sortedApart_) return resolved;
  const auto span = static_cast<std::size_t>(reach_ - lowest_);
  if (changes_.size() <= std::max(kFewChanges, span / kBytesPerChange)) {
    resolved.pieces = ResolvedPieces();
    return resolved;
  }
  // Left as it comes: only the bytes some change writes are ever read.
  resolved.laid.reset(new std::uint8_t[span]);
  resolved.written = ByteMarks(span);
  ForEachVisiblePart(resolved.written, [&](std::size_t change, std::uint64_t start, std::uint64_t length) {
    Lay(resolved.laid.get(), {start, length, change});
  });
  return resolved;
}

void TargetChanges::Compact() {
  // Changes sorted and apart hide nothing of one another.
  if (sortedApart_) return;
  const Resolved resolved = Resolve();
  std::vector<Change> kept;
  std::vector<std::uint8_t> keptData;
  if (resolved.laid) {
    // Every stretch written becomes one plain change: at most the span's
    // bytes are held afterwards.
    const auto span = static_cast<std::size_t>(reach_ - lowest_);
    for (std::size_t at = resolved.written.NextMarked(0, span); at < span;) {
      const std::size_t end = resolved.written.NextUnmarked(at, span);
      kept.push_back({static_cast<std::uint32_t>(lowest_ + at), static_cast<std::uint32_t>(end - at),
                      static_cast<std::uint32_t>(keptData.size()), 0, false});
      keptData.insert(keptData.end(), resolved.laid.get() + at, resolved.laid.get() + end);
      at = resolved.written.NextMarked(end, span);
    }
  }
  for (const Piece& piece : resolved.pieces) {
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
void TargetChanges::WriteFinal(Writer& writer, const Resolved& resolved, std::uint64_t from,
                               std::uint64_t to) const {
  if (resolved.laid) {
    // The stretches some change writes, each from where it is laid out:
    // the same writes as the pieces would give, which follow one another
    // there.
    const auto first = static_cast<std::size_t>(std::clamp<std::uint64_t>(from, lowest_, reach_) - lowest_);
    const auto last = static_cast<std::size_t>(std::clamp<std::uint64_t>(to, lowest_, reach_) - lowest_);
    for (std::size_t at = resolved.written.NextMarked(first, last); at < last;) {
      const std::size_t end = resolved.written.NextUnmarked(at, last);
      writer.Copy(lowest_ + at, resolved.laid.get() + at, end - at);
      at = resolved.written.NextMarked(end, last);
    }
  } else {
    ForEachPiece(resolved.pieces, from, to, [&](std::uint64_t begin, std::uint64_t length, const Change& change) {
      if (change.run) {
        writer.Fill(begin, change.runValue, length);
      } else {
        writer.Copy(begin, data_.data() + change.dataAt + (begin - change.offset), length);
      }
    });
  }
  writer.Flush();
}

void TargetChanges::Forget() {
  changes_.clear();
  data_.clear();
  sortedApart_ = true;
  lowest_ = kNoChange;
  reach_ = 0;
  volume_ = 0;
}

void TargetChanges::WriteTo(FileRoutines& files, FileHandle target) {
  const Resolved resolved = Resolve();
  BlockWriter writer(files, target, volume_);
  WriteFinal(writer, resolved, 0, std::numeric_limits<std::uint64_t>::max());
  Forget();
}

void TargetChanges::WriteGrowthFirst(FileRoutines& files, FileHandle target) {
  if (changes_.empty()) return;
  const Resolved resolved = Resolve();
  const std::uint64_t oldLength = files.Length(target);
  const std::uint64_t newLength = reach_;
  BlockWriter writer(files, target, volume_);
  if (newLength > oldLength) {
    // Written, not just set: a length set past the end claims no disk
    // space, and the disk could then fill up under the records' writes.
    // Gaps between the new stretches read as zeros and are never written.
    try {
      WriteFinal(writer, resolved, oldLength, newLength);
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
  WriteFinal(writer, resolved, 0, oldLength);
  Forget();
}
