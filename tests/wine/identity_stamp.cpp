/*
 * Turns the driver's strings into byte views for the patch engine's resource code and hands the
 * results back as strings, offsets or a yes or no.
 */
#include "identity_stamp.h"

#include "patch/content_identity.h"
#include "patch/identity_resource.h"
#include "patch/pe_resources.h"
#include "patch/resource_names.h"

namespace {

ByteSpan ViewOf(const std::string& bytes) {
  return ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

std::string IdentityResourceFor(const std::string& original, const std::string& modified) {
  const Bytes resource = IdentityResource(PatchIdentity{IdentityOfBytes(ViewOf(original)), IdentityOfBytes(ViewOf(modified))});
  return std::string(resource.begin(), resource.end());
}

ResourcePlace IdentityResourceIn(const std::string& program) {
  const auto found = FindNamedResource(ViewOf(program), kResourceData, kIdentityResourceName);
  if (found.empty()) return {};
  // Only the first match counts; an empty one would look like none, since both give size 0.
  return {found[0].fileOffset, found[0].size};
}

bool SaysNoIdentity(const std::string& resource) {
  const IdentityReading reading = ReadIdentityResource(ViewOf(resource));
  // A missing identity is not enough: a damaged resource must not pass for a blank one.
  return !reading.identity && !reading.damage;
}
