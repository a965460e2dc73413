#pragma once
// An IPS patch as the program reads it: "PATCH", records, "EOF".

#include <cstdint>
#include <string>
#include <vector>

#include "byte_view.h"

struct IpsRecord {
  std::uint32_t offset;
  std::uint16_t size;  // 0 for a run record
  std::uint16_t runLength;
  std::uint8_t runValue;
  std::size_t at;  // where the record starts, counted from "PATCH"
};

struct IpsWalk {
  std::vector<IpsRecord> records;
  // Where the walk stopped: one past "EOF", or where the problem is.
  std::size_t end = 0;
  bool complete = false;
  // Empty when complete: otherwise what is wrong, naming the offset.
  std::string problem;
};

// Walks the records from the header on, exactly as the program does.
// Offsets in messages count from the patch's first byte plus base, so a
// walk inside a bigger file can name file offsets.
IpsWalk WalkIps(ByteSpan patch, std::size_t base = 0);
