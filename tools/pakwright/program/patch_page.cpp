/*
 * Checks a finished patch program, and builds the page that carries one as Base64 text in script
 * elements. The two jobs are separate: CheckPatchProgram reads the program's payload and
 * resources, while CarryInPage looks only at the page and embeds the program as it is. A program
 * that was not just stamped here must therefore pass the check before it is carried. Neither
 * changes its inputs; problems that rule out the work are thrown as Refusal.
 */
#include "program/patch_page.h"

#include "ips/program_identity.h"
#include "patch/ips_walk.h"
#include "patch/date_resource.h"
#include "patch/ips_format.h"
#include "patch/payload.h"
#include "patch/pe_resources.h"
#include "patch/picture_resource.h"
#include "patch/resource_names.h"
#include "refusal.h"

namespace {

// The empty element the web build leaves in form.html for the carried
// program; every carried part becomes an element of its own in its place.
constexpr std::string_view kCarriedMarker =
    R"(<script type="application/octet-stream" id="form-carried"></script>)";

// Three bytes become four digits of six bits each, highest bits first. A rest of one or two bytes
// is filled with zero bits and padded with "=": the single byte 77 gives digits 19 and 16, so
// "TQ==".
std::string Base64(ByteSpan bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // The exact length, rounded up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) text += kDigits[group >> shift & 63];
  }
  if (const std::size_t left = bytes.size() - i; left > 0) {
    const std::uint32_t group = bytes[i] << 16 | (left == 2 ? bytes[i + 1] << 8 : 0);
    text += kDigits[group >> 18 & 63];
    text += kDigits[group >> 12 & 63];
    text += left == 2 ? kDigits[group >> 6 & 63] : '=';
    text += '=';
  }
  return text;
}

// Base64 has no "<" or quote, so no content can end the element early. The id is written as it
// stands and must be plain.
std::string CarriedPart(const std::string& id, ByteSpan bytes) {
  return R"(<script type="application/octet-stream" id="form-carried-)" + id + R"(">)" + Base64(bytes) +
         "</script>";
}

}  // namespace

CheckedProgram CheckPatchProgram(ByteSpan program, const std::string& name) {
  const auto signature = FindSignature(program);
  if (!signature) {
    throw Refusal(name + ": no payload signature: this is not a patch program (make one with pakwright make)");
  }
  // The signature starts with zero bytes that are not part of the patch; the IPS header follows
  // them. A signature at 1000 with four zeros puts the header at 1004.
  const std::size_t header = *signature + kZeroPrefixSize;
  const IpsWalk walk = WalkIps(program.subspan(header), header);
  if (!walk.complete) throw Refusal(name + ": the payload is broken: " + walk.problem);

  try {
    const auto dates = FindNamedResource(program, kResourceData, kDateResourceName);
    if (dates.empty() || dates[0].size != kDateResourceSize) {
      throw Refusal(name + ": the program has no " + kDateResourceName + " resource of " +
                    std::to_string(kDateResourceSize) + " bytes (was it made from form.exe?)");
    }
    const auto pictures = FindNamedResource(program, kResourceBitmap, kPictureResourceName);
    if (pictures.empty()) throw Refusal(name + ": the program has no " + kPictureResourceName + " resource");
    // The offset is dropped: the call is made for its check of the picture's shape.
    ResourcePixelsAt(program.subspan(pictures[0].fileOffset, pictures[0].size));
  } catch (const PeImageError& error) {
    // The refusals thrown above already carry the name and pass this handler by; an image error
    // gets it here.
    throw Refusal(name + ": " + error.what());
  }

  CheckedProgram checked;
  checked.records = walk.records.size();
  // walk.end counts from the header, so the header's offset is added to get a place in the file.
  // With the header at 1004 and walk.end 20, a file of 1030 bytes has 6 bytes left over.
  const std::size_t end = header + walk.end;
  if (end < program.size()) {
    checked.warnings.push_back(name + ": " + std::to_string(program.size() - end) + " bytes after the \"EOF\" " +
                               "marker at " +
                               OffsetText(end) + " go along (the program never reads them)");
  }
  // The page reads the identity from the program as the program does.
  if (const auto damage = IdentityOfProgram(program).damage) {
    checked.warnings.push_back("its identity resource is damaged (" + *damage + "): the page will check no file");
  }
  return checked;
}

Bytes CarryInPage(ByteSpan page, const std::string& pageName, ByteSpan program, const std::string& programName,
                  const CarriedFiles& carried) {
  const std::string_view text(reinterpret_cast<const char*>(page.data()), page.size());
  const std::size_t at = text.find(kCarriedMarker);
  // The marker must occur exactly once. A page that already carries a program has lost it to the
  // parts, and with two the right place would be unclear.
  if (at == std::string_view::npos || text.find(kCarriedMarker, at + 1) != std::string_view::npos) {
    throw Refusal(pageName + " is not the page form.html as the web build makes it (it has no place for " +
                  "a patch program, or carries one already)");
  }
  const auto bytesOf = [](const std::string& text) {
    return ByteSpan(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  std::string parts = CarriedPart("name", bytesOf(programName)) + "\n" + CarriedPart("program", program);
  // A side file that is present but empty still gets its element, with no content; an absent one
  // gets none.
  if (carried.text) parts += "\n" + CarriedPart("text", *carried.text);
  if (carried.music) parts += "\n" + CarriedPart("music", *carried.music);

  Bytes made;
  made.reserve(page.size() + parts.size());
  // The parts take the marker's place, and the page's bytes before and after it are copied
  // unchanged.
  made.insert(made.end(), page.begin(), page.begin() + static_cast<std::ptrdiff_t>(at));
  made.insert(made.end(), parts.begin(), parts.end());
  made.insert(made.end(), page.begin() + static_cast<std::ptrdiff_t>(at + kCarriedMarker.size()), page.end());
  return made;
}
