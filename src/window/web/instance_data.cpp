/*
 * Finds named resources in a program's bytes and gives them back as text, a pixel view or an
 * identity. Each reader goes through ResourceOf, which reports an absent resource and an
 * unreadable image alike as nothing. The pixel view points into the caller's bytes, so those must
 * outlive it.
 */
#include "window/web/instance_data.h"

#include "patch/date_resource.h"
#include "patch/identity_resource.h"
#include "patch/pe_resources.h"
#include "patch/picture_resource.h"
#include "patch/resource_names.h"

namespace {

// The first language's copy, as the system finds a resource by name.
std::optional<ByteSpan> ResourceOf(ByteSpan program, std::uint32_t type, const char* name) {
  try {
    const auto found = FindNamedResource(program, type, name);
    if (found.empty()) return std::nullopt;
    return program.subspan(found[0].fileOffset, found[0].size);
  } catch (const PeImageError&) {
    return std::nullopt;
  }
}

}  // namespace

std::string CreationDateTextOf(ByteSpan program) {
  const auto resource = ResourceOf(program, kResourceData, kDateResourceName);
  return resource ? DateResourceText(*resource) : std::string();
}

std::optional<ByteSpan> PicturePixelsOf(ByteSpan program) {
  const auto resource = ResourceOf(program, kResourceBitmap, kPictureResourceName);
  if (!resource) return std::nullopt;
  // ResourceOf's own catch covers only the lookup; an error raised while locating the pixels is
  // caught here and also means no picture.
  try {
    return resource->subspan(ResourcePixelsAt(*resource), kPicturePixelSize);
  } catch (const PeImageError&) {
    return std::nullopt;
  }
}

std::optional<PatchIdentity> IdentityOf(ByteSpan program) {
  const auto resource = ResourceOf(program, kResourceData, kIdentityResourceName);
  return resource ? ReadIdentityResource(*resource).identity : std::nullopt;
}
