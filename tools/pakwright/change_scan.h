#pragma once
// The bytes a patch must write to turn ORIGINAL into MODIFIED, found a
// stretch at a time at memory speed:
// - every byte both files hold and MODIFIED changes;
// - past ORIGINAL's end, every byte of MODIFIED that is not zero, since
//   the file grows with zeros up to a record written past its end;
// - and MODIFIED's last byte when it is the longer file, since that byte
//   sets the patched file's length.
// A MODIFIED shorter than ORIGINAL is compared over its own length only.

#include <cstdint>
#include <optional>

#include "byte_view.h"

// Bytes [start, end) of the target.
struct Span {
  std::int64_t start;
  std::int64_t end;
};

class ChangeScan {
 public:
  // Both views must outlive the scan.
  ChangeScan(ByteSpan original, ByteSpan modified);

  // The next maximal stretch of bytes to write, in file order.
  std::optional<Span> Next();

 private:
  std::optional<Span> NextPiece();

  ByteSpan original_;
  ByteSpan modified_;
  std::int64_t common_;  // bytes both files hold
  std::int64_t at_ = 0;  // where the search goes on
  std::optional<Span> pending_;
};

// First position in [from, to) where the bytes differ, or to.
std::int64_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::int64_t from, std::int64_t to);
// First position in [from, to) where the bytes agree, or to.
std::int64_t FirstAgreement(const std::uint8_t* a, const std::uint8_t* b, std::int64_t from, std::int64_t to);
// First position in [from, to) whose byte is not value, or to.
std::int64_t FirstOther(const std::uint8_t* bytes, std::uint8_t value, std::int64_t from, std::int64_t to);
// First position in [from, to) whose byte is value, or to.
std::int64_t FirstEqual(const std::uint8_t* bytes, std::uint8_t value, std::int64_t from, std::int64_t to);
