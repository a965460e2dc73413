#pragma once
// fix.html: the page form.html carrying one patch program, so that anyone
// can run it in a browser. The page holds the program whole (its payload,
// picture and creation date stay where the program keeps them) with its
// file name, and the information text and music that lie beside it.

#include <optional>
#include <string>
#include <vector>

#include "patch/byte_view.h"

// NAME.html beside the program, as make --html writes it.
inline constexpr const char* kPageExtension = ".html";

// The side files the page carries: the program's NAME.txt and NAME.xm.
struct CarriedFiles {
  std::optional<Bytes> text;
  std::optional<Bytes> music;
};

struct CheckedProgram {
  std::size_t records = 0;
  // What the page carries but the program never reads.
  std::vector<std::string> warnings;
};

// Refuses a file that is not a patch program pakwright makes: no payload,
// a payload cut short or without its "EOF" marker, no creation date or
// picture of the program's shape.
CheckedProgram CheckPatchProgram(ByteSpan program);

// The side files beside programPath (side_files.h), as the program finds
// them there. Refuses one that exists but cannot be read.
CarriedFiles CarriedFilesBeside(const std::string& programPath);

// The page with the program (by its file name, e.g. "fix.exe") and side
// files carried in it. Refuses a page that is not form.html as the web
// build makes it; pageName names it in messages.
Bytes MakePatchPage(ByteSpan page, const std::string& pageName, ByteSpan program, const std::string& programName,
                    const CarriedFiles& carried);

// The page to make patch pages from: given, else form.html beside the
// pakwright executable, as an installed copy keeps it, else the web build's
// page of the source tree pakwright was built from. Refuses when there is
// none.
std::string PagePath(const std::string& given);
