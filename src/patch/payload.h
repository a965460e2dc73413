#pragma once
// PatchPayload: the IPS patch appended behind the executable image, found
// by PayloadSignature (four zero bytes and the header "PATCH") and walked
// record by record.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "patch/file_routines.h"

// The offset value that ends the payload ("EOF").
inline constexpr std::uint32_t kEndMarker = 0x454F46;
inline constexpr std::size_t kSignatureSize = 9;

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

// One IpsRecord as the walk reads it. A plain record's data follows it in
// the stream; a run record carries its length and value.
struct IpsRecord {
  std::uint32_t offset;
  std::uint16_t size;       // 0 for a run record
  std::uint16_t runLength;  // run records only
  std::uint8_t runValue;    // run records only
  bool IsRun() const { return size == 0; }
};

// Reads the record stream of an open file from its current position, in
// large blocks. A payload that ends early raises FileError "End of file".
class PayloadReader {
 public:
  PayloadReader(FileRoutines& files, FileHandle file);

  // The next record's offset; kEndMarker ends the payload.
  std::uint32_t ReadOffset();
  // The rest of the record whose offset was just read (size, and for a run
  // record its length and value); a plain record's data comes next.
  IpsRecord ReadRecord(std::uint32_t offset);
  // The next count bytes of data.
  void ReadData(std::uint8_t* destination, std::size_t count);
  void SkipData(std::size_t count);

 private:
  void ReadExact(std::uint8_t* destination, std::size_t count);

  FileRoutines& files_;
  FileHandle file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};
