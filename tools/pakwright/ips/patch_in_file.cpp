/*
 * Finds where a patch starts in a file's bytes, and whether a program stands before it.
 */
#include "patch_in_file.h"

#include <algorithm>

#include "patch/payload.h"

namespace {

constexpr std::size_t kZeroCount = 4;
constexpr char kHeader[] = "PATCH";
constexpr std::size_t kHeaderSize = sizeof kHeader - 1;

}  // namespace

std::optional<PatchInFile> LocatePatch(ByteSpan file) {
  // Tested first, so a plain patch whose data happens to hold a signature still starts at 0.
  if (file.size() >= kHeaderSize && std::equal(file.begin(), file.begin() + kHeaderSize, kHeader)) {
    return PatchInFile{0, false};
  }
  if (const auto signature = FindSignature(file)) return PatchInFile{*signature + kZeroCount, true};
  return std::nullopt;
}
