/*
 * Builds a complete IPS patch in memory from two byte views. DiffIps feeds the changed spans in
 * order to a PatchLayout, which hands groups of finished records back through a callback; there
 * Encode appends them to the same result. The header must therefore be in place before the first
 * span is added, and Finish must run before the end marker is appended and the totals are read.
 * Inputs that cannot be expressed leave by a Refusal, and the partly built patch goes with it.
 */
#include "diff/ips_diff.h"

#include <algorithm>
#include <vector>

#include "diff/change_scan.h"
#include "diff/few_bytes.h"
#include "diff/optimal_records.h"
#include "diff/patch_layout.h"
#include "files/huge_pages.h"
#include "files/untouched_memory.h"
#include "refusal.h"

namespace {

std::string ByteCount(std::int64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

// Writes the low width bytes of value, highest first: 0x012345 at width 3 becomes 01 23 45. Higher
// bits are dropped silently, so offsets and lengths must already fit.
void PutBig(std::uint8_t* at, std::int64_t value, int width) {
  for (int i = width; i-- > 0; value >>= 8) at[i] = static_cast<std::uint8_t>(value);
}

// Appends a group's records to the patch, their data straight from
// MODIFIED: the patch grows once per group, into room reserved before, and
// each record is written in place.
void Encode(std::span<const DiffRecord> records, const std::uint8_t* modified, IpsDiff& diff) {
  std::size_t size = 0;
  // A run takes 8 bytes whatever its length; a plain record of 10 bytes takes 15. This sum must
  // agree with what the second loop writes, as that loop goes through a raw pointer with no bounds
  // check.
  for (const DiffRecord& record : records) size += record.run ? 8 : 5 + static_cast<std::size_t>(record.length);
  const std::size_t at = diff.patch.size();
  diff.patch.resize(at + size);
  // Taken after the resize, which may move the buffer.
  std::uint8_t* out = diff.patch.data() + at;
  for (const DiffRecord& record : records) {
    PutBig(out, record.start, 3);
    if (record.run) {
      // A zero length is what tells a reader that a run follows, so a plain record must not have
      // length 0.
      PutBig(out + 3, 0, 2);
      PutBig(out + 5, record.length, 2);
      out[7] = record.value;
      out += 8;
      ++diff.runs;
    } else {
      PutBig(out + 3, record.length, 2);
      CopyBytes(out + 5, modified + record.start, static_cast<std::size_t>(record.length));
      out += 5 + record.length;
    }
  }
  diff.records += records.size();
}

}  // namespace

IpsDiff DiffIps(ByteSpan original, ByteSpan modified, const DiffOptions& options, const IpsLimits& limits) {
  const auto originalSize = static_cast<std::int64_t>(original.size());
  const auto modifiedSize = static_cast<std::int64_t>(modified.size());
  const std::string& originalName = options.originalName;
  const std::string& modifiedName = options.modifiedName;
  const std::int64_t tail = originalSize - modifiedSize;
  if (tail > 0 && !options.keepTail) {
    throw Refusal(modifiedName + " (" + ByteCount(modifiedSize) + ") is shorter than " + originalName + " (" +
                  ByteCount(originalSize) +
                  "): an IPS patch cannot shorten a file and the patch program never truncates one; --keep-tail "
                  "writes the patch anyway, and the patched file then keeps the last " +
                  ByteCount(tail) + " of " + originalName);
  }

  IpsDiff diff;
  // Room for the largest patch there can be, a 6-byte record for every byte
  // a record can reach: where only the pages written take memory, the patch
  // then never moves.
  if (UntouchedMemoryIsFree()) {
    // The 8 bytes are the two markers, 5 and 3; a record for one byte is 5 of header and 1 of
    // data. A MODIFIED of 100 bytes within reach thus reserves 608.
    diff.patch.reserve(static_cast<std::size_t>(8 + 6 * std::min(modifiedSize, limits.Reach())));
    PreferHugePages(diff.patch.data(), diff.patch.capacity());
  }
  diff.patch = {'P', 'A', 'T', 'C', 'H'};
  PatchLayout layout(original, modified, limits, options.layout,
                     [&](std::span<const DiffRecord> records) { Encode(records, modified.data(), diff); });
  ChangeScan scan(original, modified);
  for (Span span{}; scan.Next(span);) {
    if (span.end > limits.Reach()) {
      // A span may begin within reach and end past it. With a reach of 100, a span from 90 to 120
      // is refused naming offset 100, not 90.
      const std::int64_t first = std::max(span.start, limits.Reach());
      throw Refusal("the patch would have to write " + OffsetText(static_cast<std::size_t>(first)) + " of " +
                    modifiedName + ", which no IPS record reaches: records start at " +
                    OffsetText(static_cast<std::size_t>(limits.lastStart)) + " at the latest and write " +
                    std::to_string(limits.maxLength) + " bytes at most, up to " +
                    OffsetText(static_cast<std::size_t>(limits.Reach() - 1)));
    }
    layout.Add(span);
  }
  layout.Finish();
  diff.overwritten = static_cast<std::size_t>(layout.Overwritten());
  diff.patch.insert(diff.patch.end(), {'E', 'O', 'F'});

  if (tail > 0) {
    diff.warnings.push_back("the patched file keeps the last " + ByteCount(tail) + " of " + originalName +
                            ": it stays " + ByteCount(originalSize) + " long, where " + modifiedName + " has " +
                            ByteCount(modifiedSize));
  }
  if (diff.records == 0) {
    diff.warnings.push_back(tail > 0 ? modifiedName + " is how " + originalName + " begins already: the patch is empty"
                                     : originalName + " and " + modifiedName + " are identical: the patch is empty");
  }
  return diff;
}
