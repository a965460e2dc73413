#pragma once
// Input files read whole. A regular file is mapped into memory: no copy is
// made and the pages come straight from the file cache. The mapping is
// guarded: should another program cut the file short while pakwright works
// on it, the part cut off reads as zeros instead of ending pakwright, and
// the file counts as changed; one written meanwhile counts as changed too.
// A changed input is refused before any output takes its name. Anything
// that cannot be mapped (a pipe, a device) is read into memory instead.
// The mapping and its guard are the system's: posix/posix_input_file.cpp.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "patch/byte_view.h"

class InputFile {
 public:
  // Refuses, with the system's reason, a file that cannot be read.
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  ByteSpan Bytes() const { return bytes_; }

  // Refuses ("cannot read PATH: it changed while it was read") when the
  // file was cut short or written since it was opened.
  void RefuseIfChanged() const;

 private:
  std::string path_;
  int guard_ = -1;  // the mapping's place among the guarded ones
  std::vector<std::uint8_t> copy_;
  ByteSpan bytes_;
};

// Refuses the first input file now open that changed since it was opened
// (InputFile::RefuseIfChanged): what was made of it may not hold.
void RefuseChangedInputs();

// The whole content of a file, copied; refuses with the system's reason (a
// folder included), and refuses a file that changes while it is copied.
Bytes ReadWholeFile(const std::string& path);

// Whether a file (not a folder) lies at path.
bool IsFileThere(const std::string& path);

// The whole content of the file at path when IsFileThere; nothing when
// there is none. Refuses one that is there but cannot be read.
std::optional<Bytes> ReadIfThere(const std::string& path);
