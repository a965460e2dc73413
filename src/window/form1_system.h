#pragma once
// The two things Form1's start-up needs of the system beyond the file
// routines: a forgiving whole-file read for the information text, and the
// instance's creation date.

#include <optional>
#include <string>

class Form1System {
 public:
  virtual ~Form1System() = default;

  // The whole content of a file, or nothing when it cannot be read. Opens
  // for reading only: an information text the user cannot write to is
  // still shown.
  virtual std::optional<std::string> ReadWholeFile(const std::string& name) = 0;

  // The creation-date text stamped into this instance, with its three
  // trailing spaces, e.g. "09/21/2016 6:16:11   ".
  virtual std::string CreationDateText() = 0;
};
