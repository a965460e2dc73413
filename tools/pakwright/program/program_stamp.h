#pragma once
// A patch program: the program's image with its creation date and picture
// stamped in, then the IPS payload. Everything is checked before the
// caller writes a byte.

#include <optional>
#include <string>
#include <vector>

#include "patch/byte_view.h"
#include "patch/content_identity.h"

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

// Stamps the identity of the file the patch is for into a program
// StampPatchProgram made, in place. False for a program without the
// identity resource (a form.exe built before it), which stays as it is and
// checks no file. Refuses a resource of another size.
bool StampIdentity(Bytes& program, const std::string& programName, const PatchIdentity& identity);
