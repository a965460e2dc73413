#pragma once
// What an IPS record can express: a 3-byte offset, a 2-byte length, and
// never the offset that reads as the "EOF" marker. The diff takes them as
// values so that its tests can shrink them and reach every edge with a
// handful of bytes.

#include <cstdint>

struct IpsLimits {
  std::int64_t maxLength = 65535;           // bytes one record writes
  std::int64_t forbiddenStart = 0x454F46;   // "EOF": read as the end of the patch
  std::int64_t lastStart = 0xFFFFFF;        // the largest 3-byte offset

  bool StartAllowed(std::int64_t at) const { return at != forbiddenStart && at <= lastStart; }
  // One past the last byte a record can write.
  std::int64_t Reach() const { return lastStart + maxLength; }
};
