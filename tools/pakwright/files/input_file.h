#pragma once
// A file to read whole, mapped into memory where the system allows it: no
// copy is made and the pages come straight from the file cache. Anything
// that cannot be mapped (a pipe, a device) is read into memory instead.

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
