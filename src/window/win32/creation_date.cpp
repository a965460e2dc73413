#include "window/win32/creation_date.h"

#include <windows.h>

#include <algorithm>

std::string ReadCreationDate() {
  HRSRC resource = FindResourceA(nullptr, "FORM_CREATION_DATE", MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (resource == nullptr) return {};
  HGLOBAL loaded = LoadResource(nullptr, resource);
  const DWORD size = SizeofResource(nullptr, resource);
  const auto* bytes = static_cast<const char*>(loaded ? LockResource(loaded) : nullptr);
  if (bytes == nullptr) return {};
  return std::string(bytes, std::find(bytes, bytes + size, '\0'));
}
