#pragma once
// Memory that grows as the records of a patch reach further: the engine's
// block over the target's reach, and the marks of what was written there.
// Up to the most bytes it is made for (kTargetReach for the block), usable
// from the first byte on as far as the reach. What it costs is the
// system's (posix/, win32/, web/):
// - POSIX: all of it is reserved as address space, and the system brings
//   in a page where a record first writes, 2 MB at a time where it has
//   such pages (a fresh 4 KB page costs more to bring in than the records
//   take to write it);
// - Windows: all of it is reserved, and committed as far as the reach, so
//   a 32-bit program holds no more than that;
// - the browser, which reserves nothing: a small block, doubled as the
//   records reach further, and moved once into one of all it may hold when
//   they reach past a megabyte.

#include <cstddef>
#include <cstdint>

class ReachBlock {
 public:
  explicit ReachBlock(std::size_t most) : most_(most) {}
  ~ReachBlock();
  ReachBlock(const ReachBlock&) = delete;
  ReachBlock& operator=(const ReachBlock&) = delete;

  // Makes the first size bytes usable (size at most the most), keeping
  // what those before hold; what the new ones hold is unknown. Raises
  // std::bad_alloc when the system has no memory for them.
  void Reach(std::size_t size);
  // The first byte; it may move when the reach grows.
  std::uint8_t* Bytes() const { return bytes_; }

 private:
  std::size_t most_;
  std::uint8_t* bytes_ = nullptr;
  std::size_t usable_ = 0;  // bytes usable from bytes_ on
  // What the system handed out, to give back.
  void* held_ = nullptr;
  std::size_t heldSize_ = 0;
};
