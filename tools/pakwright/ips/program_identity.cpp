/*
 * Reads the identity resource out of a patch program's image and words it for the listing. A plain
 * patch, a file that is no Windows program and a program without the resource give the same empty
 * reading, which IdentityLine turns into an empty string.
 */
#include "ips/program_identity.h"

#include "patch/patch_in_file.h"
#include "patch/ips_format.h"
#include "patch/pe_resources.h"
#include "patch/resource_names.h"

IdentityReading IdentityOfProgram(ByteSpan file) {
  const auto located = LocatePatch(file);
  if (!located || !located->inProgram) return {};
  try {
    // The program's image, as the program itself holds it.
    const ByteSpan image = file.first(located->header - kZeroPrefixSize);
    const auto found = FindNamedResource(image, kResourceData, kIdentityResourceName);
    if (found.empty()) return {};
    // The offset counts from the image's start; of several matches the first is read.
    return ReadIdentityResource(image.subspan(found[0].fileOffset, found[0].size));
  } catch (const PeImageError&) {
    // Not a Windows program: it carries no resources at all.
    return {};
  }
}

std::string IdentityLine(const IdentityReading& reading) {
  if (reading.identity) {
    return "made for: " + ContentIdentityText(reading.identity->original) +
           "; makes: " + ContentIdentityText(reading.identity->modified);
  }
  if (reading.damage) return "identity: damaged (" + *reading.damage + "); the program checks no file";
  return {};
}
