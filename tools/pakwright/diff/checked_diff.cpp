/*
 * Builds the diff and returns it only if CheckPatch reports no problem.
 */
#include "diff/checked_diff.h"

#include <stdexcept>

#include "diff/patch_check.h"
#include "refusal.h"

IpsDiff CheckedDiff(ByteSpan original, ByteSpan modified, const DiffOptions& options) {
  IpsDiff diff;
  std::optional<std::string> problem;
  try {
    diff = DiffIps(original, modified, options);
    problem = CheckPatch(original, modified, diff.patch);
  } catch (const std::logic_error& error) {
    // A logic_error from either call also ends as InternalError; other exceptions pass through.
    problem = error.what();
  }
  if (problem) throw InternalError(*problem);
  return diff;
}
