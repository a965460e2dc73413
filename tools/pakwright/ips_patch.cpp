/*
 * Walks the bytes of an IPS patch into a list of records without applying them. Broken input
 * throws nothing here: complete stays false and problem says what is wrong, so callers must check
 * one of them.
 */
#include "ips_patch.h"

#include <algorithm>

#include "patch/payload.h"

IpsWalk WalkIps(ByteSpan patch, std::size_t base) {
  IpsWalk walk;
  constexpr std::size_t kHeaderSize = 5;
  if (patch.size() < kHeaderSize || !std::equal(patch.begin(), patch.begin() + kHeaderSize, "PATCH")) {
    walk.problem = "no \"PATCH\" header at " + OffsetText(base);
    return walk;
  }
  std::size_t at = kHeaderSize;
  for (;;) {
    const std::size_t start = at;
    // Sets end back to the start of the broken record, which is not in the list.
    const auto cutShort = [&] {
      walk.end = start;
      walk.problem = "record " + std::to_string(walk.records.size() + 1) + " at " + OffsetText(base + start) +
                     " is cut short: the patch ends at " + OffsetText(base + patch.size());
      return walk;
    };
    const auto offset = ReadBig(patch, at, 3);
    if (!offset) {
      // One or two bytes left over are a record cut short; none at all means the marker is
      // missing.
      if (at < patch.size()) return cutShort();
      walk.end = at;
      walk.problem = "the \"EOF\" marker is missing: the patch ends at " + OffsetText(base + at);
      return walk;
    }
    at += 3;
    if (*offset == kEndMarker) {
      walk.end = at;
      walk.complete = true;
      return walk;
    }
    IpsRecord entry{*offset, 0, 0, 0, start};
    const auto size = ReadBig(patch, at, 2);
    if (!size) return cutShort();
    at += 2;
    entry.size = static_cast<std::uint16_t>(*size);
    if (entry.size > 0) {
      if (patch.size() - at < entry.size) return cutShort();
      at += entry.size;
    } else {
      const auto run = ReadBig(patch, at, 3);
      if (!run) return cutShort();
      at += 3;
      // The three bytes are read as one number: 0x012C41 gives a length of 0x012C, which is 300,
      // and the value 0x41.
      entry.runLength = static_cast<std::uint16_t>(*run >> 8);
      entry.runValue = static_cast<std::uint8_t>(*run);
    }
    walk.records.push_back(entry);
  }
}
