#pragma once
// The files of the program's session in the page, held in memory: the
// program, its side files, SelfCopy and the target. They tell the page how
// far the running handler has got, by the bytes it has read and written,
// and remember which files it opened.

#include <cstdint>
#include <set>
#include <string>

#include "patch/memory_file_routines.h"

class SessionFiles final : public MemoryFileRoutines {
 public:
  // Begins a handler that is expected to move about this many bytes; its
  // progress goes to the page as the fraction moved so far.
  void BeginWork(std::uint64_t expectedBytes);
  // Whether the running handler has opened this file.
  bool Opened(const std::string& name) const { return opened_.count(name) != 0; }

  FileHandle Open(const std::string& name) override;
  void ReadExact(FileHandle file, void* buffer, std::size_t count) override;
  std::size_t ReadUpTo(FileHandle file, void* buffer, std::size_t count) override;
  void Write(FileHandle file, const void* buffer, std::size_t count) override;

 private:
  void Moved(std::size_t bytes);

  std::set<std::string> opened_;
  std::uint64_t expected_ = 0;
  std::uint64_t moved_ = 0;
  int shownPercent_ = -1;
};
