#pragma once
// Comparing and copying the few bytes most records hold. The C library's
// routines are a call away, into a DLL under Windows, and Wine's take a
// few bytes one at a time: for a patch of many small records, those calls
// cost more than the diff's own work. Here two loads that overlap take
// the place of a step for each byte.

#include <cstddef>
#include <cstdint>

// Whether the count bytes from a on are those from b on.
bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t count);
// Copies count bytes from from to to; the two must not overlap.
void CopyBytes(std::uint8_t* to, const std::uint8_t* from, std::size_t count);
