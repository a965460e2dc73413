/*
 * Makes a patch program from a plain one by overwriting resources in a copy and appending the
 * payload. Resources keep their size and place, so nothing in the image moves. StampPatchProgram
 * does the date, the picture and the payload; StampIdentity comes afterwards and works in place on
 * its result. The payload is found by its signature, so the image is searched for a stray one both
 * before and after the date and picture go in.
 */
#include "program/program_stamp.h"

#include <algorithm>

#include "patch/ips_walk.h"
#include "patch/date_resource.h"
#include "patch/identity_resource.h"
#include "patch/ips_format.h"
#include "patch/payload.h"
#include "patch/pe_resources.h"
#include "patch/picture_resource.h"
#include "patch/resource_names.h"
#include "refusal.h"

namespace {

void StampDate(Bytes& image, const std::string& dateText) {
  const auto found = FindNamedResource(image, kResourceData, kDateResourceName);
  if (found.empty()) {
    throw Refusal(std::string("the program has no ") + kDateResourceName + " resource (is it form.exe?)");
  }
  const Bytes resource = DateResource(dateText);
  // The name may be found at several places, and each gets the same date. A wrong size at a later
  // one leaves the earlier ones written, but the Refusal discards the whole copy.
  for (const ResourceBytes& place : found) {
    if (place.size != kDateResourceSize) {
      throw Refusal(std::string("the program's ") + kDateResourceName + " resource has " +
                    std::to_string(place.size) + " bytes, not " + std::to_string(kDateResourceSize));
    }
    std::copy(resource.begin(), resource.end(), image.begin() + static_cast<std::ptrdiff_t>(place.fileOffset));
  }
}

void StampPicture(Bytes& image, const Bytes& pixels) {
  const auto found = FindNamedResource(image, kResourceBitmap, kPictureResourceName);
  if (found.empty()) throw Refusal(std::string("the program has no ") + kPictureResourceName + " resource");
  for (const ResourceBytes& place : found) {
    const ByteSpan resource(image.data() + place.fileOffset, place.size);
    // The pixels' offset counts from the start of the resource: a resource at 5000 with pixels at
    // 40 is written from 5040. All of pixels is copied, so its length must match the picture's
    // rows.
    const std::size_t at = place.fileOffset + ResourcePixelsAt(resource);
    std::copy(pixels.begin(), pixels.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

}  // namespace

bool StampIdentity(Bytes& program, const std::string& programName, const PatchIdentity& identity) {
  std::vector<ResourceBytes> found;
  try {
    found = FindNamedResource(program, kResourceData, kIdentityResourceName);
  } catch (const PeImageError& error) {
    throw Refusal(programName + ": " + error.what());
  }
  // A missing resource is no error here; the caller decides whether it can do without the
  // identity.
  if (found.empty()) return false;
  // Every size is checked before the first write, because this works on the caller's own bytes: a
  // Refusal leaves them as they were.
  for (const ResourceBytes& place : found) {
    if (place.size != kIdentityResourceSize) {
      throw Refusal(programName + ": the program's " + kIdentityResourceName + " resource has " +
                    std::to_string(place.size) + " bytes, not " + std::to_string(kIdentityResourceSize));
    }
  }
  const Bytes resource = IdentityResource(identity);
  for (const ResourceBytes& place : found) {
    std::copy(resource.begin(), resource.end(), program.begin() + static_cast<std::ptrdiff_t>(place.fileOffset));
  }
  return true;
}

StampedProgram StampPatchProgram(ByteSpan program, const std::string& programName, ByteSpan ips,
                                 const std::string& ipsName,
                                 const std::string& dateText, const std::optional<Bytes>& picturePixels) {
  StampedProgram made;
  const IpsWalk walk = WalkIps(ips);
  if (!walk.complete) throw Refusal(ipsName + ": " + walk.problem);
  made.records = walk.records.size();
  if (walk.end < ips.size()) {
    made.warnings.push_back(ipsName + ": " + std::to_string(ips.size() - walk.end) +
                            " bytes after the \"EOF\" marker at " + OffsetText(walk.end) +
                            " are dropped (the program never reads them)");
  }

  // A signature already in the program would come before the appended payload and be taken for it.
  if (const auto at = FindSignature(program)) {
    throw Refusal(programName + ": it already holds the payload signature at " + OffsetText(*at) +
                  " (is it a patch program already? pakwright needs the plain program)");
  }
  made.bytes.assign(program.begin(), program.end());
  try {
    StampDate(made.bytes, dateText);
    if (picturePixels) StampPicture(made.bytes, *picturePixels);
  } catch (const PeImageError& error) {
    throw Refusal(programName + ": " + error.what());
  } catch (const Refusal& refusal) {
    // What the program lacks, named after it.
    throw Refusal(programName + ": " + refusal.what());
  }
  // The plain program held no signature, so one found now came in with the stamping. This search
  // must run before the payload is appended, which adds the real one.
  if (const auto at = FindSignature(made.bytes)) {
    throw Refusal("the picture's pixels hold the payload signature at " + OffsetText(*at) +
                  " (four zero bytes and \"PATCH\"), which would hide the patch; change a pixel there");
  }

  // The image ends in the zero bytes the signature begins with.
  std::size_t zeros = 0;
  // Zeros already at the end count toward the prefix, up to its full size. With a prefix of four,
  // an image ending in one zero gets three more, and one ending in six gets none.
  while (zeros < kZeroPrefixSize && zeros < made.bytes.size() && made.bytes[made.bytes.size() - 1 - zeros] == 0) {
    ++zeros;
  }
  made.bytes.insert(made.bytes.end(), kZeroPrefixSize - zeros, 0);
  // The patch's own header completes the signature after the zeros. Copying stops at walk.end,
  // which leaves out the bytes warned of above.
  made.bytes.insert(made.bytes.end(), ips.begin(), ips.begin() + static_cast<std::ptrdiff_t>(walk.end));
  return made;
}
