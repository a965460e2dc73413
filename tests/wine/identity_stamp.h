#pragma once
// The identity resource of a program file, as pakwright stamps it, through
// the patch engine's own resource code; files as the driver holds them, in
// strings.

#include <cstddef>
#include <string>

// The resource's bytes for the identity of two files.
std::string IdentityResourceFor(const std::string& original, const std::string& modified);
// Where the identity resource of a program's file stands, and how many
// bytes it has; size 0 when there is none.
struct ResourcePlace {
  std::size_t at = 0;
  std::size_t size = 0;
};
ResourcePlace IdentityResourceIn(const std::string& program);
// Whether resource bytes say "no identity", as form.exe is built.
bool SaysNoIdentity(const std::string& resource);
