#pragma once
// pakwright inspect: the records a patch program (or an IPS patch) writes,
// listed one line each.

#include <optional>
#include <string>
#include <vector>

#include "patch/byte_view.h"

struct Inspection {
  std::string report;                  // the listing, whole
  std::optional<std::string> problem;  // set when the payload is broken
  std::vector<std::string> warnings;   // each naming the file
};

// Lists the records the program would write from a patch program, the way
// "Select file" walks them: from the first signature on, in payload order.
// A plain IPS patch is listed the same way, from its first byte. Bytes
// after "EOF" are warned of. Refuses a file that holds neither, naming it
// as name.
Inspection InspectPatchProgram(ByteSpan file, const std::string& name);
