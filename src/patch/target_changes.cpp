#include "patch/target_changes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "patch/block_writer.h"

std::uint8_t* TargetChanges::Reach(std::uint64_t position, std::uint64_t count) {
  if (position > kTargetReach || count > kTargetReach - position) {
    throw std::length_error("a change past the reach of a patch");
  }
  const std::uint64_t end = position + count;
  if (end > reach_) {
    block_.Reach(static_cast<std::size_t>(end));
    written_.Grow(static_cast<std::size_t>(end));
    reach_ = end;
  }
  return block_.Bytes() + position;
}

void TargetChanges::Marked(std::uint64_t position, std::uint64_t count) {
  written_.Mark(static_cast<std::size_t>(position), static_cast<std::size_t>(position + count));
  volume_ += count;
}

void TargetChanges::Copy(std::uint64_t position, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  std::memcpy(Reach(position, bytes.size()), bytes.data(), bytes.size());
  Marked(position, bytes.size());
}

void TargetChanges::Fill(std::uint64_t position, std::uint64_t count, std::uint8_t value) {
  if (count == 0) return;
  std::memset(Reach(position, count), value, static_cast<std::size_t>(count));
  Marked(position, count);
}

void TargetChanges::WriteStretches(BlockWriter& writer, std::uint64_t from, std::uint64_t to) const {
  const auto first = static_cast<std::size_t>(std::min(from, reach_));
  const auto last = static_cast<std::size_t>(std::min(to, reach_));
  for (std::size_t at = written_.NextMarked(first, last); at < last;) {
    const std::size_t end = written_.NextUnmarked(at, last);
    writer.Copy(at, block_.Bytes() + at, end - at);
    at = written_.NextMarked(end, last);
  }
  writer.Flush();
}

void TargetChanges::WriteGrowthFirst(FileRoutines& files, FileHandle target) const {
  if (volume_ == 0) return;
  const std::uint64_t oldLength = files.Length(target);
  BlockWriter writer(files, target, volume_);
  if (reach_ > oldLength) {
    // Written, not just set: a length set past the end claims no disk
    // space, and the disk could then fill up under the records' writes.
    // Gaps between the new stretches read as zeros and are never written.
    try {
      WriteStretches(writer, oldLength, reach_);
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
  WriteStretches(writer, 0, oldLength);
}
