#pragma once
// Where the IPS patch stands in a file someone hands pakwright or the page:
// in a patch program, the payload the program itself would find (behind
// the first PayloadSignature); or the whole file, when it is a plain IPS
// patch.

#include <cstddef>
#include <optional>

#include "patch/byte_view.h"

struct PatchInFile {
  std::size_t header;  // where "PATCH" begins
  bool inProgram;      // false: the file is the IPS patch itself
};

// A file that begins with "PATCH" is a plain IPS patch (a patch program
// begins as every Windows program does, with "MZ"); any other is looked
// into for the signature. Nothing when neither holds a patch.
std::optional<PatchInFile> LocatePatch(ByteSpan file);

// What the refusals say of a file that holds no patch.
inline constexpr const char* kNoPatchHere =
    "no payload signature: this is not a patch program (nor an IPS patch)";
