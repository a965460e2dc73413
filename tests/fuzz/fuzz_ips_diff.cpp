// pakwright diff on pairs made from the input (see ips_diff_input.h), in
// both layouts, and pakwright's IPS reader on the input itself. What must
// hold:
// - each patch is whole: "PATCH", records the limits allow, "EOF",
//   nothing after, and as many records, runs and bytes written twice as
//   the diff says;
// - applied to ORIGINAL by the engine "Patch!" runs, it gives MODIFIED
//   (with kKeepTail and a shorter MODIFIED: MODIFIED, then the rest of
//   ORIGINAL), and pakwright's own check agrees;
// - the disjoint patch has no record over another and is never larger
//   than a simple encoding written here, one plain record per stretch of
//   bytes to write, cut at the longest record and moved off the offsets no
//   record may start at; with small limits it is exactly as small as the
//   slow reference optimum of the unit tests;
// - the layered patch lies in two layers (records under others are runs,
//   none under a record that is under another) and is never larger than
//   the disjoint one; with small limits and a small file it is exactly as
//   small, of as few records and bytes written twice, as the slow layered
//   reference of the unit tests; where it writes nothing twice it is the
//   disjoint patch;
// - the diff refuses exactly what that encoding cannot reach, and a
//   shorter MODIFIED without kKeepTail, in both layouts.
// Any mismatch aborts with a line saying what differs.
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "diff/ips_diff.h"
#include "diff/patch_check.h"
#include "diff_oracle.h"
#include "fuzz_require.h"
#include "patch/ips_walk.h"
#include "ips_diff_input.h"
#include "ips/overwritten_bytes.h"
#include "layered_oracle.h"
#include "patch/ips_format.h"
#include "patch/memory_file_routines.h"
#include "patch/payload.h"
#include "patch/record_walk.h"
#include "refusal.h"

namespace {

using ips_diff_input::Input;

// The slow reference optimum takes some size x longest record steps.
constexpr std::size_t kMostForOptimum = 4096;

IpsLimits LimitsOf(const Input& input) {
  IpsLimits limits;
  if (!input.Has(ips_diff_input::kSmallLimits)) return limits;
  limits.maxLength = 2 + input.limits[0] % 63;
  limits.forbiddenStart = 1 + input.limits[1];
  limits.lastStart = input.limits[2] < 128 ? 65535 : (input.limits[2] - 128) * 4;
  // The real limits never let the last start be the forbidden one.
  if (limits.lastStart == limits.forbiddenStart) ++limits.lastStart;
  return limits;
}

struct Stretch {
  std::int64_t start;
  std::int64_t end;
};

// The bytes a patch must write, from `from` on (the files agree before):
// where both files hold bytes, those that differ; past ORIGINAL's end,
// those that are not zero, and MODIFIED's last byte.
std::vector<Stretch> MustWrite(const Bytes& original, const Bytes& modified, std::size_t from) {
  std::vector<Stretch> stretches;
  for (std::size_t i = from; i < modified.size(); ++i) {
    const bool must = i < original.size() ? original[i] != modified[i] : modified[i] != 0 || i + 1 == modified.size();
    if (!must) continue;
    const auto at = static_cast<std::int64_t>(i);
    if (!stretches.empty() && stretches.back().end == at) {
      ++stretches.back().end;
    } else {
      stretches.push_back({at, at + 1});
    }
  }
  return stretches;
}

// The size of the simple encoding, or nothing when a byte lies beyond
// every record's reach.
std::optional<std::int64_t> SimpleEncodingSize(const std::vector<Stretch>& stretches, const IpsLimits& limits) {
  std::int64_t size = 5 + 3;
  for (const Stretch& stretch : stretches) {
    for (std::int64_t at = stretch.start; at < stretch.end;) {
      std::int64_t start = std::min(at, limits.lastStart);
      if (start == limits.forbiddenStart) --start;
      const std::int64_t end = std::min(stretch.end, start + limits.maxLength);
      if (end <= at) return std::nullopt;
      size += 5 + (end - start);
      at = end;
    }
  }
  return size;
}

// What the target is after "Patch!" has applied the patch to original.
Bytes ApplyWithEngine(const Bytes& original, const Bytes& patch) {
  MemoryFileRoutines files;
  files.files["patch"] = patch;
  files.files["target"] = original;
  const FileHandle payloadFile = files.Open("patch");
  const FileHandle target = files.Open("target");
  files.Seek(payloadFile, 5);
  PayloadReader payload(files, payloadFile);
  RecordListener everything;
  ApplyRecords(payload, everything, files, target);
  files.Close(payloadFile);
  files.Close(target);
  return std::move(files.files["target"]);
}

void RequireWholePatch(const IpsDiff& diff, const IpsLimits& limits) {
  const IpsWalk walk = WalkIps(diff.patch);
  Require(walk.complete && walk.end == diff.patch.size(), "the patch is not whole");
  Require(walk.records.size() == diff.records, "the diff counts other records");
  std::size_t runs = 0;
  for (const IpsRecord& record : walk.records) {
    const std::int64_t length = record.size > 0 ? record.size : record.runLength;
    Require(limits.StartAllowed(record.offset), "a record starts where none may");
    Require(length >= 1 && length <= limits.maxLength, "a record writes too few or too many bytes");
    runs += record.size == 0;
  }
  Require(runs == diff.runs, "the diff counts other runs");
  Require(OverwrittenBytes(walk.records) == diff.overwritten, "the diff counts other bytes written twice");
}

// Records under later ones are runs, and none of them is under a record
// that is itself under a later one.
void RequireTwoLayers(const Bytes& patch) {
  const std::vector<IpsRecord> records = WalkIps(patch).records;
  std::vector<bool> under(records.size()), over(records.size());
  // Sorted by start, a record meets those after it that start before its
  // end.
  std::vector<std::size_t> order(records.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto end = [&](std::size_t i) {
    return std::int64_t{records[i].offset} + (records[i].size > 0 ? records[i].size : records[i].runLength);
  };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return records[a].offset < records[b].offset; });
  for (std::size_t k = 0; k < order.size(); ++k) {
    for (std::size_t l = k + 1; l < order.size() && records[order[l]].offset < end(order[k]); ++l) {
      const std::size_t first = std::min(order[k], order[l]), later = std::max(order[k], order[l]);
      under[first] = over[later] = true;
    }
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    Require(!(under[i] && over[i]), "a record lies in a third layer");
    Require(!under[i] || records[i].size == 0, "a record under another is not a run");
  }
}

// Whether the slow layered reference is quick enough for the fuzzer.
bool LayeredReferenceFits(const Bytes& modified, const IpsLimits& limits) {
  const auto values = static_cast<std::int64_t>(std::set<std::uint8_t>(modified.begin(), modified.end()).size());
  const std::int64_t states = (1 + values * limits.maxLength) * (1 + 2 * limits.maxLength);
  return static_cast<std::int64_t>(modified.size()) * states * (values + 3) <= 1'500'000;
}

void RunDiff(const Bytes& original, const Bytes& modified, std::size_t from, const Input& input) {
  const IpsLimits limits = LimitsOf(input);
  DiffOptions options;
  options.keepTail = input.Has(ips_diff_input::kKeepTail);
  const bool shorter = modified.size() < original.size();
  const std::vector<Stretch> stretches = MustWrite(original, modified, from);
  const std::optional<std::int64_t> simple = SimpleEncodingSize(stretches, limits);
  Bytes expected = modified;
  if (shorter) expected.insert(expected.end(), original.begin() + static_cast<std::ptrdiff_t>(modified.size()), original.end());
  const bool small = input.Has(ips_diff_input::kSmallLimits) && modified.size() <= kMostForOptimum;

  std::optional<IpsDiff> diffs[2];
  for (const DiffLayout layout : {DiffLayout::kDisjoint, DiffLayout::kLayered}) {
    options.layout = layout;
    std::optional<IpsDiff>& diff = diffs[layout == DiffLayout::kLayered];
    try {
      diff = DiffIps(original, modified, options, limits);
    } catch (const Refusal&) {
      Require((shorter && !options.keepTail) || !simple, "the diff refused a pair it can patch");
      continue;
    }
    Require(!(shorter && !options.keepTail), "the diff took a shorter MODIFIED without keepTail");
    Require(simple.has_value(), "the diff wrote a patch for a byte no record reaches");
    RequireWholePatch(*diff, limits);
    RequireTwoLayers(diff->patch);
    Require(ApplyWithEngine(original, diff->patch) == expected, "the patch applied does not give MODIFIED");
    Require(!CheckPatch(original, modified, diff->patch), "pakwright's check disagrees with the engine");
  }
  if (!diffs[0]) {
    Require(!diffs[1], "the layered diff took a pair the disjoint one refused");
    return;
  }
  Require(diffs[1].has_value(), "the layered diff refused a pair the disjoint one took");
  const IpsDiff& disjoint = *diffs[0];
  const IpsDiff& layered = *diffs[1];

  const auto size = static_cast<std::int64_t>(disjoint.patch.size());
  Require(disjoint.overwritten == 0, "the disjoint patch writes a byte twice");
  Require(size <= *simple, "the patch is larger than the simple encoding");
  if (small) {
    const diff_oracle::Layout best = diff_oracle::Reference(original, modified, limits);
    Require(size == diff_oracle::SizeOf(best), "the patch is not the smallest");
  }

  Require(layered.patch.size() <= disjoint.patch.size(), "the layered patch is larger than the disjoint one");
  if (layered.overwritten == 0) Require(layered.patch == disjoint.patch, "a layered patch without overlaps is not the disjoint one");
  if (small && LayeredReferenceFits(modified, limits)) {
    const layered_oracle::Cost best = layered_oracle::Reference(original, modified, limits);
    const layered_oracle::Cost found{static_cast<std::int64_t>(layered.patch.size()),
                                     static_cast<std::int64_t>(layered.records),
                                     static_cast<std::int64_t>(layered.overwritten)};
    Require(found == best, "the layered patch is not the smallest");
  }
}

// Both files laid down at `base`, behind zeros they share: the data then
// meets the "EOF" offset. The buffers stay from run to run.
void RunNearEof(const Input& input, const Bytes& modified) {
  const std::size_t base = std::size_t{kEndMarker} - input.limits[0];
  static Bytes original;
  static Bytes placed;
  original.assign(base, 0);
  original.insert(original.end(), input.original.begin(), input.original.end());
  placed.assign(base, 0);
  placed.insert(placed.end(), modified.begin(), modified.end());
  RunDiff(original, placed, base, input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader on any bytes: it stops where it says, and says why.
  const IpsWalk walk = WalkIps(ByteSpan(data, size));
  Require(walk.end <= size && walk.complete == walk.problem.empty(), "the IPS reader's walk is inconsistent");

  const Input input = ips_diff_input::Parse(data, size);
  const Bytes modified = input.Modified();
  if (input.Has(ips_diff_input::kNearEof) && !input.Has(ips_diff_input::kSmallLimits)) {
    RunNearEof(input, modified);
  } else {
    RunDiff(input.original, modified, 0, input);
  }
  return 0;
}
