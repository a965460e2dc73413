#pragma once
// fix.html: the page form.html carrying one patch program, so that anyone
// can run it in a browser. The page holds the program whole (its payload,
// picture and creation date stay where the program keeps them) with its
// file name, and the information text and music that lie beside it.

#include <optional>
#include <string>
#include <vector>

#include "patch/byte_view.h"

// The side files the page carries: the program's NAME.txt and NAME.xm.
struct CarriedFiles {
  std::optional<ByteSpan> text;
  std::optional<ByteSpan> music;
};

struct CheckedProgram {
  std::size_t records = 0;
  // What the page carries but the program never reads.
  std::vector<std::string> warnings;
};

// Refuses a file that is not a patch program pakwright makes: no payload,
// a payload cut short or without its "EOF" marker, no creation date or
// picture of the program's shape. name names it in messages.
CheckedProgram CheckPatchProgram(ByteSpan program, const std::string& name);

// The page with the program (by its file name, e.g. "fix.exe") and side
// files carried in it. Refuses a page that is not form.html as the web
// build makes it; pageName names it in messages.
Bytes CarryInPage(ByteSpan page, const std::string& pageName, ByteSpan program, const std::string& programName,
                  const CarriedFiles& carried);
