#pragma once
// PatchPayload: the IPS patch appended behind the executable image, found
// by PayloadSignature (four zero bytes and the header "PATCH") and walked
// record by record.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "patch/file_routines.h"
#include "patch/ips_format.h"

// The scan reads the file in blocks of this size.
inline constexpr std::size_t kScanBlock = 256 * 1024;

// The 9 bytes at a scan position as one text: each byte's value in decimal
// without leading zeros, in file order. Only PayloadSignature gives
// kSignatureText, so comparing texts compares the bytes.
std::string ScanText(const std::uint8_t* window);

// Where the first PayloadSignature in bytes starts, if anywhere: the search
// FindPayload runs on each block it reads.
std::optional<std::size_t> FindSignature(std::span<const std::uint8_t> bytes);

struct FindPayloadResult {
  // The 5 bytes behind the signature's zeros read as "PATCH"; the file then
  // stands at the first record.
  bool headerValid;
  // One past the signature's start: the number the "Patch!" handler shows
  // when the header check fails.
  std::uint64_t scanPosition;
};

// Finds the first PayloadSignature in an open file, reading it in large
// blocks. No signature in the file raises FileError "End of file".
FindPayloadResult FindPayload(FileRoutines& files, FileHandle file);

struct RunRecordData {
  std::uint16_t length;
  std::uint8_t value;
};

// Reads the record stream of an open file from its current position, in
// large blocks, field by field as the walk asks for them. A payload that
// ends early raises FileError "End of file".
class PayloadReader {
 public:
  PayloadReader(FileRoutines& files, FileHandle file);

  // The next record's 3-byte offset; kEndMarker ends the payload.
  std::uint32_t ReadOffset();
  // The record's 2-byte size; 0 marks a run record.
  std::uint16_t ReadSize();
  // A run record's length and value, read after its size.
  RunRecordData ReadRun();
  // Up to most data bytes (at least one), valid until the next call.
  std::span<const std::uint8_t> ReadDataChunk(std::size_t most);
  void SkipData(std::size_t count);

  // How many bytes the reader has handed out since it began: where in the
  // record stream the walk stands.
  std::uint64_t Consumed() const { return refilled_ - (end_ - begin_); }

 private:
  std::uint32_t ReadBigEndian(std::size_t width);
  void Refill();

  FileRoutines& files_;
  FileHandle file_;
  // Only the bytes a read has filled are ever looked at, so the block is
  // not cleared first (a small patch would pay for the whole megabyte).
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  // Bytes read from the file so far.
  std::uint64_t refilled_ = 0;
};
