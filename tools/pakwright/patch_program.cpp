/*
 * Makes a patch program from the plain program and an IPS patch, and reports on the patch a file
 * carries. Making works on a copy: the date and picture are written over resources of the same
 * size, so nothing moves, and the patch is then appended behind four zero bytes. That joint is the
 * signature by which the patch is found again, so it may occur nowhere earlier in the program.
 * Both ways go through WalkIps, but making refuses an incomplete patch while inspecting still
 * lists the records it reached.
 */
#include "patch_program.h"

#include <algorithm>
#include <cstdio>

#include "count_text.h"
#include "ips_patch.h"
#include "overwritten_bytes.h"
#include "patch_in_file.h"
#include "patch/date_resource.h"
#include "patch/hex_text.h"
#include "patch/payload.h"
#include "patch/resource_names.h"
#include "patch/pe_resources.h"
#include "picture.h"
#include "refusal.h"

namespace {

constexpr std::size_t kZeroCount = 4;

// Overwrites every copy of the date resource found. The size must match exactly, since the bytes
// after the resource belong to something else in the image.
void StampDate(Bytes& image, const std::string& dateText) {
  const auto found = FindNamedResource(image, kResourceData, kDateResourceName);
  if (found.empty()) {
    throw Refusal(std::string("the program has no ") + kDateResourceName + " resource (is it form.exe?)");
  }
  const Bytes resource = DateResource(dateText);
  for (const ResourceBytes& place : found) {
    if (place.size != kDateResourceSize) {
      throw Refusal(std::string("the program's ") + kDateResourceName + " resource has " +
                    std::to_string(place.size) + " bytes, not " + std::to_string(kDateResourceSize));
    }
    std::copy(resource.begin(), resource.end(), image.begin() + static_cast<std::ptrdiff_t>(place.fileOffset));
  }
}

// Overwrites the pixels of every copy of the picture and leaves the bitmap header in front of them
// alone. ResourcePixelsAt refuses a resource with less room than kPicturePixelSize, so pixels must
// hold no more than that.
void StampPicture(Bytes& image, const Bytes& pixels) {
  const auto found = FindNamedResource(image, kResourceBitmap, kPictureResourceName);
  if (found.empty()) throw Refusal(std::string("the program has no ") + kPictureResourceName + " resource");
  for (const ResourceBytes& place : found) {
    const ByteSpan resource(image.data() + place.fileOffset, place.size);
    const std::size_t at = place.fileOffset + ResourcePixelsAt(resource);
    std::copy(pixels.begin(), pixels.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

}  // namespace

MadeProgram MakePatchProgram(ByteSpan program, ByteSpan ips, const std::string& ipsName,
                             const std::string& dateText, const std::optional<Bytes>& picturePixels) {
  MadeProgram made;
  const IpsWalk walk = WalkIps(ips);
  if (!walk.complete) throw Refusal(ipsName + ": " + walk.problem);
  made.records = walk.records.size();
  if (walk.end < ips.size()) {
    made.warnings.push_back(ipsName + ": " + std::to_string(ips.size() - walk.end) +
                            " bytes after the \"EOF\" marker at " + OffsetText(walk.end) +
                            " are dropped (the program never reads them)");
  }

  // Checked before anything is stamped, so that a signature found here is the given program's own
  // and one found by the second check came in with the stamping.
  if (const auto at = FindSignature(program)) {
    throw Refusal("the program already holds the payload signature at " + OffsetText(*at) +
                  " (is it a patch program already? pakwright needs the plain program)");
  }
  made.bytes.assign(program.begin(), program.end());
  try {
    StampDate(made.bytes, dateText);
    if (picturePixels) StampPicture(made.bytes, *picturePixels);
  } catch (const PeImageError& error) {
    throw Refusal(error.what());
  }
  if (const auto at = FindSignature(made.bytes)) {
    throw Refusal("the picture's pixels hold the payload signature at " + OffsetText(*at) +
                  " (four zero bytes and \"PATCH\"), which would hide the patch; change a pixel there");
  }

  // The image ends in the four zero bytes the signature begins with.
  std::size_t zeros = 0;
  while (zeros < kZeroCount && zeros < made.bytes.size() && made.bytes[made.bytes.size() - 1 - zeros] == 0) ++zeros;
  // Only the missing zeros are added. An image ending in 01 00 00 counts two and gets two more;
  // one ending in six zeros stops counting at four and gets none.
  made.bytes.insert(made.bytes.end(), kZeroCount - zeros, 0);
  // Copies up to walk.end, so the "EOF" marker goes along and anything behind it stays out.
  made.bytes.insert(made.bytes.end(), ips.begin(), ips.begin() + static_cast<std::ptrdiff_t>(walk.end));
  return made;
}

Inspection InspectPatchProgram(ByteSpan file) {
  const auto located = LocatePatch(file);
  if (!located) throw Refusal(kNoPatchHere);
  const std::size_t header = located->header;
  // Passes the header's offset as well, since the span handed over starts there and not at the
  // file's first byte.
  const IpsWalk walk = WalkIps(file.subspan(header), header);

  Inspection inspection;
  std::string& out = inspection.report;
  char line[160];
  std::snprintf(line, sizeof line, "payload at offset %zu (0x%zX), %s\n", header, header,
                CountText(walk.records.size(), "record").c_str());
  out += line;
  try {
    // Only the bytes before the signature's zeros are searched. They start at the file's first
    // byte, so the offsets found hold for the whole file too.
    const auto date = located->inProgram
                          ? FindNamedResource(file.first(header - kZeroCount), kResourceData, kDateResourceName)
                          : std::vector<ResourceBytes>{};
    if (!date.empty()) {
      out += "creation date: " + DateTextOf(file.subspan(date[0].fileOffset, date[0].size)) + "\n";
    }
  } catch (const PeImageError&) {
    // Not a Windows program: the payload is listed all the same.
  }
  out += "number  offset  end offset   size  kind\n";
  for (std::size_t i = 0; i < walk.records.size(); ++i) {
    const IpsRecord& record = walk.records[i];
    // A size of 0 marks a run, whose length stands in a field of its own.
    const std::size_t count = record.size > 0 ? record.size : record.runLength;
    // The last byte the record writes; a run of length 0 writes none.
    const std::string end = count > 0 ? HexText(std::int64_t{record.offset} + static_cast<std::int64_t>(count) - 1) : "-";
    std::string kind = "data";
    if (record.size == 0) {
      kind = "run of " + HexText(record.runValue);
      // Shows a value below 16 with two digits: the zero goes in just before the last one.
      if (record.runValue < 16) kind.insert(kind.size() - 1, "0");
    }
    std::snprintf(line, sizeof line, "%6zu  %6s  %10s  %5zu  %s\n", i + 1, HexText(record.offset).c_str(), end.c_str(),
                  count, kind.c_str());
    out += line;
  }
  // Appliers that write records apart from one another, not in order,
  // would get these bytes wrong.
  if (const std::uint64_t overwritten = OverwrittenBytes(walk.records); overwritten > 0) {
    out += CountText(overwritten, "byte") + " of these records " + (overwritten == 1 ? "is" : "are") +
           " written over by later records\n";
  }
  // An incomplete patch is no refusal here: the caller gets the problem together with the report.
  if (!walk.complete) inspection.problem = walk.problem;
  return inspection;
}
