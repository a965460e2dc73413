#pragma once
// Input files read whole. InputFile maps a file into memory where the
// system allows it: no copy is made and the pages come straight from the
// file cache. Anything that cannot be mapped (a pipe, a device) is read
// into memory instead. The mapping is the system's: its side is
// posix/posix_input_file.cpp.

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

 private:
  void* mapping_ = nullptr;
  std::size_t mappedSize_ = 0;
  std::vector<std::uint8_t> copy_;
  ByteSpan bytes_;
};

// The whole content of a file, copied; refuses with the system's reason (a
// folder included).
Bytes ReadWholeFile(const std::string& path);

// Whether a file (not a folder) lies at path.
bool IsFileThere(const std::string& path);

// The whole content of the file at path when IsFileThere; nothing when
// there is none. Refuses one that is there but cannot be read.
std::optional<Bytes> ReadIfThere(const std::string& path);
