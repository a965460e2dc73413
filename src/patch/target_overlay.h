#pragma once
// The target's changes as "Patch!" collects them: every record is written
// into memory pages that hold the target's bytes, in payload order, so a
// later record overwrites an earlier one exactly as writing them one by one
// would. Flush then writes each changed stretch to the target once. IPS
// offsets stop below 0x1010000, so the pages never exceed about 16 MB.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "patch/file_routines.h"

class TargetOverlay {
 public:
  TargetOverlay(FileRoutines& files, FileHandle target);

  void Seek(std::uint64_t position) { position_ = position; }
  // At the current position, which moves on.
  void Write(std::span<const std::uint8_t> bytes);
  void Fill(std::uint8_t value, std::size_t count);
  // Writes every changed stretch into the target, in file order. Bytes
  // between two changes in one page are written back as they were (zero
  // behind the old end, as the file system would leave a gap).
  void Flush();

 private:
  static constexpr std::size_t kPageSize = 64 * 1024;
  struct Page {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t changedBegin = kPageSize;
    std::size_t changedEnd = 0;
  };
  // The page at the current position, loaded from the target on first use.
  Page& CurrentPage();
  template <typename Put>
  void Apply(std::size_t count, Put put);

  FileRoutines& files_;
  FileHandle target_;
  std::uint64_t position_ = 0;
  std::vector<Page> pages_;
};
