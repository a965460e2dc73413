/*
 * Tells a bare IPS file from a program carrying one and reports where "PATCH" begins.
 */
#include "patch/patch_in_file.h"

#include "patch/ips_format.h"
#include "patch/payload.h"

std::optional<PatchInFile> LocatePatch(ByteSpan file) {
  if (IsPlainIps(file)) return PatchInFile{0, false};
  if (const auto signature = FindSignature(file)) return PatchInFile{*signature + kZeroPrefixSize, true};
  return std::nullopt;
}
