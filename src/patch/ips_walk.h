#pragma once
// An IPS patch held in memory, walked by the program's own record walk:
// "PATCH", records, "EOF".

#include <cstdint>
#include <string>
#include <vector>

#include "patch/byte_view.h"
#include "patch/record_walk.h"

struct IpsWalk {
  std::vector<IpsRecord> records;
  // Where the walk stopped: one past "EOF", or the start of the record
  // that is cut short.
  std::size_t end = 0;
  bool complete = false;
  // Empty when complete: otherwise what is wrong, naming the offset.
  std::string problem;
};

// Checks the header, then walks the records with the walk "Select file"
// runs, over the patch as an in-memory file. Offsets in messages count
// from the patch's first byte plus base, so a walk inside a bigger file can
// name file offsets.
IpsWalk WalkIps(ByteSpan patch, std::size_t base = 0);
