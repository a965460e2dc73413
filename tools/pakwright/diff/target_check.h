#pragma once
// The target of the diff's self-check: every write the engine makes is
// compared with what the file must become, in whatever order the writes
// come, and the bytes no write reached are checked at the end. Nothing of
// the file is copied: what has been written is kept as stretches, merged
// across bytes that need no write, so a right patch leaves a handful.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "patch/byte_view.h"

class TargetCheck {
 public:
  // The target starts as original and must become modified, or, for a
  // modified file shorter than the original, modified followed by the rest
  // of the original. Both views must outlive the check.
  TargetCheck(ByteSpan original, ByteSpan modified);

  // count bytes written at position, growing the file with zeros up to it
  // if it lies past the end.
  void Write(std::uint64_t position, const std::uint8_t* bytes, std::uint64_t count);
  // The file cut to length bytes, or grown with zeros to it.
  void SetLength(std::uint64_t length);
  std::uint64_t Length() const { return length_; }

  // Once the writing is done: nothing when the file is what it must be,
  // otherwise the first offset that differs, or else the wrong length.
  std::optional<std::string> Problem();

 private:
  struct Stretch {
    std::uint64_t start;
    std::uint64_t end;
  };
  // First position in [from, to) where a byte no write reached would not
  // be what the file must hold, or to.
  std::uint64_t FirstUnfit(std::uint64_t from, std::uint64_t to) const;
  // First position of [position, position + count) that bytes get wrong.
  std::uint64_t FirstWrong(std::uint64_t position, const std::uint8_t* bytes, std::uint64_t count) const;
  void Report(std::uint64_t offset);

  ByteSpan original_;
  ByteSpan modified_;
  std::uint64_t expected_;  // the length the file must end with
  std::uint64_t length_;
  // Below this the bytes no write reached are still the original's; from
  // it on they are zeros (a cut below the original's end loses its bytes).
  std::uint64_t kept_;
  std::vector<Stretch> written_;  // in the order written, overlapping ones merged
  std::optional<std::uint64_t> wrong_;
};
