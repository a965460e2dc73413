#pragma once
// fix.html: the page form.html carrying one patch program, so that anyone
// can run it in a browser. The page holds the program whole (its payload,
// picture and creation date stay where the program keeps them) with its
// file name, and the information text and music that lie beside it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "patch/byte_view.h"

// The side files the program finds beside itself: PatchName + ".txt" and
// PatchName + ".xm".
struct SideFiles {
  std::optional<Bytes> text;
  std::optional<Bytes> music;
};

// Refuses a file that is not a patch program pakwright makes: no payload,
// a payload cut short or without its "EOF" marker, no creation date or
// picture of the program's shape. Returns warnings about what the page
// carries but the program never reads.
std::vector<std::string> CheckPatchProgram(ByteSpan program);

// The side files beside programPath, as the program's start-up would find
// them in the program's folder. Refuses one that exists but cannot be read.
SideFiles SideFilesBeside(const std::string& programPath);

// The page with the program (by its file name, e.g. "fix.exe") and side
// files carried in it. Refuses a page that is not form.html as the web
// build makes it; pageName names it in messages.
std::string MakePatchPage(std::string_view page, const std::string& pageName, ByteSpan program,
                          const std::string& programName, const SideFiles& side);

// Where form.html is when no --page is given: beside the pakwright
// executable, as an installed copy keeps it, else the web build's page of
// the source tree pakwright was built from. Nothing when neither exists.
std::optional<std::string> DefaultPagePath();
