#pragma once
// pakwright extract: the IPS patch a patch program carries, byte for byte
// as it was appended, from its "PATCH" to the end of the file.

#include <cstddef>
#include <string>
#include <vector>

#include "patch/byte_view.h"

struct ExtractedPatch {
  ByteSpan patch;  // inside the program's bytes
  std::size_t records = 0;
  std::vector<std::string> warnings;
};

// Refuses a file that is no patch program (a plain IPS patch included) and
// a payload that is broken, naming the record and its offset. name names
// the program in messages.
ExtractedPatch ExtractPatch(ByteSpan program, const std::string& name);
