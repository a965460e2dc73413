#pragma once
// A patch program: the program's image with its creation date and picture
// stamped in, then the IPS payload. Both steps check everything before the
// caller writes a byte.

#include <optional>
#include <string>
#include <vector>

#include "patch/byte_view.h"

struct MadeProgram {
  Bytes bytes;
  std::size_t records = 0;
  std::vector<std::string> warnings;
};

// program: form.exe's bytes; ips: the patch file's; dateText: a valid date
// text; picturePixels: bottom-up rows to replace the picture's, if any.
// ipsName names the patch file in messages.
MadeProgram MakePatchProgram(ByteSpan program, ByteSpan ips, const std::string& ipsName,
                             const std::string& dateText, const std::optional<Bytes>& picturePixels);

struct Inspection {
  std::string report;        // the listing, whole
  std::optional<std::string> problem;  // set when the payload is broken
};

// Lists the records the program would write from a patch program, the way
// "Select file" walks them: from the first signature on, in payload order.
// A plain IPS patch is listed the same way, from its first byte.
Inspection InspectPatchProgram(ByteSpan file);
