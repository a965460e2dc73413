#pragma once
// pakwright diff: the smallest IPS patch that turns ORIGINAL into MODIFIED,
// as "Patch!" applies it (records in payload order, later ones winning
// where they overlap, a file that grows for a record past its end, never
// one that shrinks): by default over two layers, run records laid under the
// others, or with DiffLayout::kDisjoint over records that never overlap.

#include <cstddef>
#include <string>
#include <vector>

#include "diff/ips_limits.h"
#include "diff/patch_layout.h"
#include "patch/byte_view.h"

struct DiffOptions {
  // Writes a patch for a MODIFIED shorter than ORIGINAL all the same: the
  // patched file keeps ORIGINAL's bytes past MODIFIED's end.
  bool keepTail = false;
  // Name the files in messages.
  std::string originalName = "ORIGINAL";
  std::string modifiedName = "MODIFIED";
  DiffLayout layout = DiffLayout::kLayered;
};

struct IpsDiff {
  Bytes patch;  // "PATCH", the records, "EOF"
  std::size_t records = 0;
  std::size_t runs = 0;
  std::size_t overwritten = 0;  // bytes of records that later records write again
  std::vector<std::string> warnings;
};

// Refuses a MODIFIED shorter than ORIGINAL (unless keepTail), and a change
// no IPS record can reach, naming the first such offset.
IpsDiff DiffIps(ByteSpan original, ByteSpan modified, const DiffOptions& options, const IpsLimits& limits = {});
