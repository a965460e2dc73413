#pragma once
// What an IPS record can express: a 3-byte offset, a 2-byte length, and
// never the offset that reads as the "EOF" marker. The diff takes them as
// values so that its tests can shrink them and reach every edge with a
// handful of bytes; by default they are the format's own.

#include <cstdint>

#include "patch/ips_format.h"

struct IpsLimits {
  std::int64_t maxLength = kMaxRecordSize;       // bytes one record writes
  std::int64_t forbiddenStart = kEndMarker;      // "EOF": read as the end of the patch
  std::int64_t lastStart = kLastRecordOffset;    // the largest 3-byte offset

  constexpr bool StartAllowed(std::int64_t at) const { return at != forbiddenStart && at <= lastStart; }
  // One past the last byte a record can write.
  constexpr std::int64_t Reach() const { return lastStart + maxLength; }
};

static_assert(IpsLimits{}.Reach() == static_cast<std::int64_t>(kTargetReach));
