// Takes any bytes as the program pakwright stamps: the resource lookups,
// then "make" with the date alone and with the date and a picture, then
// "inspect" on the input and on what "make" gave. Refusals are fine; what
// must hold, besides the sanitizers' never reading or writing outside the
// image:
// - every resource found lies inside the image;
// - a patch program that "make" gives is the image with only the found
//   date and pixel stretches changed, then zeros and the patch, whose
//   signature is the first in the file and which "inspect" lists whole;
// - an identity resource that reads as sound is exactly what pakwright
//   writes for that identity, and stamping one gives back what was stamped.
// Any mismatch aborts with a line saying what differs.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_require.h"
#include "ips/patch_inspection.h"
#include "patch/date_resource.h"
#include "patch/identity_resource.h"
#include "patch/ips_format.h"
#include "patch/payload.h"
#include "patch/pe_resources.h"
#include "patch/picture_resource.h"
#include "patch/resource_names.h"
#include "program/program_stamp.h"
#include "refusal.h"

namespace {

const char kDate[] = "09/21/2016 6:16:11";
// Two records and "EOF".
const Bytes kIps = {'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 2, 'h', 'i', 0, 0, 8, 0, 0, 0, 3, 'r', 'E', 'O', 'F'};
constexpr std::size_t kIpsRecords = 2;

// Pixels with no signature in them.
const Bytes& Pixels() {
  static const Bytes pixels = [] {
    Bytes bytes(kPicturePixelSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(1 + i % 251);
    return bytes;
  }();
  return pixels;
}

struct Stretch {
  std::size_t at;
  std::size_t size;
};

std::vector<ResourceBytes> Lookup(ByteSpan image, std::uint32_t type, const char* name) {
  try {
    const std::vector<ResourceBytes> found = FindNamedResource(image, type, name);
    for (const ResourceBytes& place : found) {
      Require(place.fileOffset <= image.size() && image.size() - place.fileOffset >= place.size,
              "a resource found lies outside the image");
    }
    return found;
  } catch (const PeImageError&) {
    return {};
  }
}

// Where "make" may write inside the image: each copy of the date, and the
// pixels of each copy of the picture when one is stamped.
std::vector<Stretch> StampedStretches(ByteSpan image, bool picture) {
  std::vector<Stretch> stretches;
  for (const ResourceBytes& place : Lookup(image, kResourceData, kDateResourceName)) {
    stretches.push_back({place.fileOffset, place.size});
  }
  if (!picture) return stretches;
  for (const ResourceBytes& place : Lookup(image, kResourceBitmap, kPictureResourceName)) {
    try {
      const std::size_t pixelsAt = ResourcePixelsAt(image.subspan(place.fileOffset, place.size));
      Require(pixelsAt + kPicturePixelSize <= place.size, "the picture's pixels run past its resource");
      stretches.push_back({place.fileOffset + pixelsAt, kPicturePixelSize});
    } catch (const PeImageError&) {
    }
  }
  return stretches;
}

// True when no two stretches share a byte: only then must each hold what
// was stamped into it, since a later copy overwrites an earlier one.
bool Disjoint(std::vector<Stretch> stretches) {
  std::sort(stretches.begin(), stretches.end(), [](const Stretch& a, const Stretch& b) { return a.at < b.at; });
  for (std::size_t i = 1; i < stretches.size(); ++i) {
    if (stretches[i - 1].at + stretches[i - 1].size > stretches[i].at) return false;
  }
  return true;
}

void RequireMadeFrom(ByteSpan image, const Bytes& made, bool picture) {
  std::size_t zeros = 0;
  while (zeros < kZeroPrefixSize && zeros < image.size() && image[image.size() - 1 - zeros] == 0) ++zeros;
  const std::size_t imageEnd = image.size() + (kZeroPrefixSize - zeros);
  Require(made.size() == imageEnd + kIps.size(), "the patch program has another size");
  Require(std::equal(kIps.begin(), kIps.end(), made.begin() + static_cast<std::ptrdiff_t>(imageEnd)),
          "the patch is not at the end");
  Require(std::all_of(made.begin() + static_cast<std::ptrdiff_t>(image.size()),
                      made.begin() + static_cast<std::ptrdiff_t>(imageEnd), [](std::uint8_t b) { return b == 0; }),
          "the padding is not zeros");
  Require(FindSignature(made) == imageEnd - kZeroPrefixSize, "the payload's signature is not the first");

  // Putting the image's own bytes back into every stamped stretch must give
  // the image: nothing else changed.
  const std::vector<Stretch> stretches = StampedStretches(image, picture);
  Bytes restored(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(image.size()));
  for (const Stretch& stretch : stretches) {
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(stretch.at), stretch.size,
                restored.begin() + static_cast<std::ptrdiff_t>(stretch.at));
  }
  Require(std::equal(restored.begin(), restored.end(), image.begin()), "a byte outside the stamped resources changed");

  if (Disjoint(stretches)) {
    const Bytes date = DateResource(kDate);
    for (const Stretch& stretch : stretches) {
      const auto at = made.begin() + static_cast<std::ptrdiff_t>(stretch.at);
      const bool holds = stretch.size == date.size() ? std::equal(date.begin(), date.end(), at)
                                                     : std::equal(Pixels().begin(), Pixels().end(), at);
      Require(holds, "a stamped resource does not hold what was stamped");
    }
  }

  const Inspection inspection = InspectPatchProgram(made, "fix.exe");
  Require(!inspection.problem, "inspect finds the payload broken");
  Require(inspection.report.find(", " + std::to_string(kIpsRecords) + " records\n") != std::string::npos,
          "inspect lists other records");
}

void Make(ByteSpan image, bool picture) {
  std::optional<StampedProgram> made;
  try {
    made = StampPatchProgram(image, "form.exe", kIps, "fix.ips", kDate,
                             picture ? std::optional<Bytes>(Pixels()) : std::nullopt);
  } catch (const Refusal&) {
    return;
  }
  Require(made->records == kIpsRecords, "make counts other records");
  RequireMadeFrom(image, made->bytes, picture);
}

// An identity drawn from the image's first bytes, stamped into a copy:
// the copy then carries exactly it. The stamped copy is not "made" further,
// so the rules above stay those of an image without an identity.
void StampIdentityBack(ByteSpan image) {
  std::uint64_t seed = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(image.size(), 8); ++i) seed = seed << 8 | image[i];
  const PatchIdentity identity{{seed, static_cast<std::uint32_t>(seed >> 7)}, {~seed, static_cast<std::uint32_t>(seed)}};
  Bytes copy(image.begin(), image.end());
  try {
    if (!StampIdentity(copy, "form.exe", identity)) return;
  } catch (const Refusal&) {
    return;
  }
  // Copies may overlap; the one written last stands whole.
  const std::vector<ResourceBytes> places = Lookup(copy, kResourceData, kIdentityResourceName);
  Require(!places.empty(), "stamped where no identity resource is");
  const ResourceBytes& last = places.back();
  Require(ReadIdentityResource(ByteSpan(copy).subspan(last.fileOffset, last.size)).identity == identity,
          "a stamped identity does not read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteSpan image(data, size);
  for (const ResourceBytes& place : Lookup(image, kResourceData, kDateResourceName)) {
    DateTextOf(image.subspan(place.fileOffset, place.size));
  }
  for (const ResourceBytes& place : Lookup(image, kResourceData, kIdentityResourceName)) {
    const ByteSpan resource = image.subspan(place.fileOffset, place.size);
    const IdentityReading reading = ReadIdentityResource(resource);
    if (reading.identity) {
      const Bytes written = IdentityResource(reading.identity);
      Require(std::equal(written.begin(), written.end(), resource.begin(), resource.end()),
              "an identity read as sound is not what pakwright writes for it");
    }
    Require(!(reading.identity && reading.damage), "an identity both sound and damaged");
  }
  StampIdentityBack(image);
  Make(image, false);
  Make(image, true);
  try {
    InspectPatchProgram(image, "fix.exe");
  } catch (const Refusal&) {
  }
  return 0;
}
