#pragma once
// The identity resource of a patch program: kIdentityResourceSize bytes of
// text, then zero bytes to the end, rewritten in place by pakwright as the
// date is. Text, so that anyone who looks into the file can read it:
//
//   form identity 1
//   made for: 300000 bytes, CRC-32 1A2B3C4D
//   makes: 300040 bytes, CRC-32 5E6F7081
//   check: 9ABCDEF0
//
// The first line is the marker and the version; "check" is the CRC-32 of
// the lines before it. As built the program says "no identity" instead
// (FORM_NO_IDENTITY_TEXT). Anything else, a wrong marker or version
// included, is damaged, and the program then checks no file.

#include <optional>
#include <string>

#include "patch/byte_view.h"
#include "patch/content_identity.h"
#include "patch/resource_names.h"

// The resource bytes for an identity, or for none (as built).
Bytes IdentityResource(const std::optional<PatchIdentity>& identity);

struct IdentityReading {
  // A sound identity; nothing for none, or for a damaged one.
  std::optional<PatchIdentity> identity;
  // Why the resource counts as none, when it is damaged.
  std::optional<std::string> damage;
};

IdentityReading ReadIdentityResource(ByteSpan resource);
