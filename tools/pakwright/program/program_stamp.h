#pragma once
// A patch program: the program's image with its creation date and picture
// stamped in, then the IPS payload. Everything is checked before the
// caller writes a byte.

#include <optional>
#include <string>
#include <vector>

#include "patch/byte_view.h"

struct StampedProgram {
  Bytes bytes;
  std::size_t records = 0;
  std::vector<std::string> warnings;
};

// program: form.exe's bytes; ips: the patch file's; dateText: a valid date
// text; picturePixels: bottom-up rows to replace the picture's, if any.
// programName and ipsName name the two files in messages.
StampedProgram StampPatchProgram(ByteSpan program, const std::string& programName, ByteSpan ips,
                                 const std::string& ipsName,
                                 const std::string& dateText, const std::optional<Bytes>& picturePixels);
