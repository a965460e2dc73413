/*
 * Reads the date resource from the running executable's own module, giving an empty string when it
 * cannot be found or locked.
 */
#include "window/win32/creation_date.h"

#include <windows.h>

#include "patch/date_resource.h"

std::string ReadCreationDate() {
  HRSRC resource = FindResourceA(nullptr, kDateResourceName, RT_RCDATA);
  if (resource == nullptr) return {};
  HGLOBAL loaded = LoadResource(nullptr, resource);
  const DWORD size = SizeofResource(nullptr, resource);
  // The resource's memory belongs to the module, so nothing is freed here.
  const auto* bytes = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  if (bytes == nullptr) return {};
  return DateResourceText(std::span(bytes, size));
}
