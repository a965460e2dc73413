#pragma once
// pakwright html as work on bytes: the page form.html carrying a patch
// program whole, with the text and music beside it (patch_page.h). It
// opens no file: the caller hands in the inputs with their names and
// writes the page it gets back.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "patch/byte_view.h"
#include "program/named_input.h"

struct PageRequest {
  NamedInput program;  // the patch program; the page calls it by its name's file name
  NamedInput page;     // form.html
  // NAME.txt and NAME.xm beside the program, where it finds them.
  std::optional<NamedInput> text;
  std::optional<NamedInput> music;
};

struct MadePatchPage {
  Bytes bytes;
  std::vector<std::string> warnings;
  std::size_t records = 0;  // the program's, for the summary
};

// Refuses (Refusal) what the program could not run, naming why: no
// payload, a payload cut short or without "EOF", a program without the
// resources of form.exe, music the player would not play; and a page that
// is not form.html.
MadePatchPage MakePatchPage(const PageRequest& request);
