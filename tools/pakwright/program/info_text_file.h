#pragma once
// The information text a patch program shows in its text box, as the patch
// maker wrote it and as the box needs it: 8-bit Windows-1252 (the program's
// texts are ANSI) with CR LF line ends (the box breaks lines only there).

#include <string>
#include <vector>

#include "patch/byte_view.h"

struct InfoTextFile {
  Bytes bytes;
  // What was changed, for the summary ("line ends made CR LF").
  std::vector<std::string> changes;
  std::vector<std::string> warnings;
};

// A text in UTF-8, as editors write it today, is converted to
// Windows-1252 and loses its byte-order mark; a character Windows-1252
// lacks becomes "?", with a warning naming its line. A text that is not
// UTF-8 is taken to be 8-bit already and kept. A line feed without a
// carriage return before it gets one. An empty text, and a zero byte (the
// program shows nothing after it), are warned of.
InfoTextFile PrepareInfoText(ByteSpan text);
