/*
 * Cuts the IPS patch out of a patch program as a view into the caller's bytes, and walks it to the
 * end before handing it back.
 */
#include "ips/patch_extraction.h"

#include "patch/ips_walk.h"
#include "patch/patch_in_file.h"
#include "refusal.h"

ExtractedPatch ExtractPatch(ByteSpan program, const std::string& name) {
  const auto located = LocatePatch(program);
  if (!located) throw Refusal(name + ": " + kNoPatchHere);
  if (!located->inProgram) throw Refusal(name + " is a plain IPS patch already, not a patch program");
  ExtractedPatch extracted;
  extracted.patch = program.subspan(located->header);
  const IpsWalk walk = WalkIps(extracted.patch, located->header);
  if (!walk.complete) throw Refusal(name + ": " + walk.problem);
  extracted.records = walk.records.size();
  // Trailing bytes stay in the view: if it has 120 bytes and the walk ended at 100, the warning
  // counts 20.
  if (walk.end < extracted.patch.size()) {
    extracted.warnings.push_back(name + ": the " + std::to_string(extracted.patch.size() - walk.end) +
                                 " bytes after the \"EOF\" marker at " + OffsetText(located->header + walk.end) +
                                 " come along (the program never reads them)");
  }
  return extracted;
}
