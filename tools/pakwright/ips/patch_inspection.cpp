/*
 * Builds the text listing of a patch's records, adding the creation date and the identity where a
 * program carries them. One walk feeds the lines, the count of overwritten bytes and the warning
 * about trailing bytes. A broken payload is not refused: the records read before the break are
 * listed, and the problem goes back beside the report.
 */
#include "ips/patch_inspection.h"

#include <cstdio>
#include <vector>

#include "count_text.h"
#include "ips/overwritten_bytes.h"
#include "ips/program_identity.h"
#include "patch/ips_walk.h"
#include "patch/patch_in_file.h"
#include "patch/date_resource.h"
#include "patch/hex_text.h"
#include "patch/ips_format.h"
#include "patch/pe_resources.h"
#include "patch/resource_names.h"
#include "refusal.h"

Inspection InspectPatchProgram(ByteSpan file, const std::string& name) {
  const auto located = LocatePatch(file);
  if (!located) throw Refusal(name + ": " + kNoPatchHere);
  const std::size_t header = located->header;
  const IpsWalk walk = WalkIps(file.subspan(header), header);

  Inspection inspection;
  std::string& out = inspection.report;
  char line[160];
  std::snprintf(line, sizeof line, "payload at offset %zu (0x%zX), %s\n", header, header,
                CountText(walk.records.size(), "record").c_str());
  out += line;
  try {
    // The image is what lies ahead of the zeros before the header. A plain patch has no image, and
    // its header of 0 would make the subtraction wrap round.
    const auto date = located->inProgram
                          ? FindNamedResource(file.first(header - kZeroPrefixSize), kResourceData, kDateResourceName)
                          : std::vector<ResourceBytes>{};
    if (!date.empty()) {
      out += "creation date: " + DateTextOf(file.subspan(date[0].fileOffset, date[0].size)) + "\n";
    }
  } catch (const PeImageError&) {
    // Not a Windows program: the payload is listed all the same.
  }
  if (const std::string identity = IdentityLine(IdentityOfProgram(file)); !identity.empty()) out += identity + "\n";
  out += "number  offset  end offset   size  kind\n";
  for (std::size_t i = 0; i < walk.records.size(); ++i) {
    const IpsRecord& record = walk.records[i];
    // A size of 0 marks a run, whose count is in runLength: a run of 16 bytes at offset 256 ends
    // at byte 271.
    const std::size_t count = record.size > 0 ? record.size : record.runLength;
    // The last byte the record writes; a run of length 0 writes none.
    const std::string end = count > 0 ? HexText(std::int64_t{record.offset} + static_cast<std::int64_t>(count) - 1) : "-";
    std::string kind = "data";
    if (record.size == 0) {
      kind = "run of " + HexText(record.runValue);
      // A value below 16 gets a zero before its last digit, so that 7 ends in 07.
      if (record.runValue < 16) kind.insert(kind.size() - 1, "0");
    }
    // Numbered from 1, as WalkIps numbers the record in its problem text.
    std::snprintf(line, sizeof line, "%6zu  %6s  %10s  %5zu  %s\n", i + 1, HexText(record.offset).c_str(), end.c_str(),
                  count, kind.c_str());
    out += line;
  }
  // Appliers that write records apart from one another, not in order,
  // would get these bytes wrong.
  if (const std::uint64_t overwritten = OverwrittenBytes(walk.records); overwritten > 0) {
    out += CountText(static_cast<std::size_t>(overwritten), "byte") + " of these records " + (overwritten == 1 ? "is" : "are") +
           " written over by later records\n";
  }
  if (!walk.complete) inspection.problem = walk.problem;
  const std::size_t end = header + walk.end;
  // Only after a complete walk does end lie past the marker; after a broken one it is where the
  // problem is.
  if (walk.complete && end < file.size()) {
    inspection.warnings.push_back(name + ": " + std::to_string(file.size() - end) + " bytes after the \"EOF\" " +
                                  "marker at " + OffsetText(end) +
                                  " are not part of the patch (the program never reads them)");
  }
  return inspection;
}
