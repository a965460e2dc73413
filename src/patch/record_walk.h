#pragma once
// The record walk: from the first IpsRecord of a payload to its end
// marker, record after record, reading every byte of each. "Select file"
// studies the payload with it, writing nothing; "Patch!" applies it;
// pakwright checks and lists a patch with it. A listener follows the walk
// (the handlers fill RecordGrid through it and read the action cell).
//
// A payload that ends before its end marker raises FileError "End of
// file" where the bytes run out; what the listener was told up to there
// stands.

#include <cstdint>

#include "patch/file_routines.h"
#include "patch/ips_format.h"

class PayloadReader;

// One record as the walk read it.
struct IpsRecord {
  std::uint32_t offset;
  std::uint16_t size;  // 0 marks a run record
  std::uint16_t runLength;
  std::uint8_t runValue;
};

class RecordListener {
 public:
  virtual ~RecordListener() = default;

  // The next record's offset has been read. kEndMarker ends the walk right
  // after this call.
  virtual void OffsetRead(std::uint32_t /*offset*/) {}
  // Its size too: the walk now knows where the record writes.
  virtual void SizeRead(std::uint32_t /*offset*/, std::uint16_t /*size*/) {}
  // Asked only while applying, once for each record that has bytes to
  // write, before they are taken: whether they reach the target.
  virtual bool Execute() { return true; }
  // Every byte of the record has been read.
  virtual void RecordRead(const IpsRecord& /*record*/) {}
};

// Walks the records from the reader's position on, writing nothing.
void StudyRecords(PayloadReader& payload, RecordListener& listener);

// Walks the records and writes into target those the listener lets
// through, with the result of writing them byte by byte in payload order:
// a later record wins where records overlap, and the target grows for
// records past its end. The writes go out in large steps once the walk is
// complete: first the growth past the target's end, then the existing
// bytes. So a payload cut short writes nothing, and a disk too full for
// the growth fails before any existing byte changes, with the target's
// length set back. dataRoom (the payload's size will do) is a hint for the
// memory that holds the records' data.
void ApplyRecords(PayloadReader& payload, RecordListener& listener, FileRoutines& files, FileHandle target,
                  std::uint64_t dataRoom);
