#pragma once
// Gathers the bytes the patch engine writes into the target and writes them
// a block at a time, in the order given: bytes that follow one another on
// the target go out together, in one seek and one write per block.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "patch/file_routines.h"

class BlockWriter {
 public:
  // volume: the bytes there are to write at most, so that a small patch
  // takes a small block.
  BlockWriter(FileRoutines& files, FileHandle target, std::uint64_t volume);

  // bytes must stay as they are until the next Flush.
  void Copy(std::uint64_t position, const std::uint8_t* bytes, std::uint64_t count);
  void Fill(std::uint64_t position, std::uint8_t value, std::uint64_t count);
  // Writes what is gathered.
  void Flush();

 private:
  // Starts a new stretch unless position follows the one gathered.
  void MoveTo(std::uint64_t position);
  // Taken when first needed: a writer given only lone stretches never
  // gathers anything.
  std::uint8_t* Block();
  // Puts bytes held aside into the block.
  void TakeAside();
  template <class Bytes>
  void Put(std::uint64_t count, Bytes bytes);

  FileRoutines& files_;
  FileHandle target_;
  std::size_t size_;
  std::unique_ptr<std::uint8_t[]> block_;  // every byte is written before it is read
  std::size_t filled_ = 0;
  std::uint64_t start_ = 0;
  // Bytes to copy, held aside while nothing else is gathered: if nothing
  // follows them they are written from where they are, without a copy.
  // So are the whole blocks of a long copy.
  const std::uint8_t* aside_ = nullptr;
  std::size_t asideCount_ = 0;
};
