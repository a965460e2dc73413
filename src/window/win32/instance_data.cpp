#include "window/win32/instance_data.h"

#include <windows.h>

#include "patch/byte_view.h"
#include "patch/date_resource.h"
#include "patch/identity_resource.h"

namespace {

// A raw-data resource of the program's own image, nothing when missing.
std::optional<ByteSpan> OwnRawData(const char* name) {
  HRSRC resource = FindResourceA(nullptr, name, RT_RCDATA);
  if (resource == nullptr) return std::nullopt;
  HGLOBAL loaded = LoadResource(nullptr, resource);
  const DWORD size = SizeofResource(nullptr, resource);
  const auto* bytes = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  if (bytes == nullptr) return std::nullopt;
  return ByteSpan(bytes, size);
}

}  // namespace

std::string ReadCreationDate() {
  const auto resource = OwnRawData(kDateResourceName);
  return resource ? DateResourceText(*resource) : std::string();
}

std::optional<PatchIdentity> ReadOwnIdentity() {
  const auto resource = OwnRawData(kIdentityResourceName);
  return resource ? ReadIdentityResource(*resource).identity : std::nullopt;
}
