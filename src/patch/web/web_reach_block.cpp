#include "patch/reach_block.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// A small patch takes a small block, doubled as it reaches further. Past
// kWholeFrom the block is moved once into one of all it may hold: a large
// block is never copied, nor held twice while it is (the memory of a
// WebAssembly program never shrinks, so its peak is what it keeps).
constexpr std::size_t kFirstBlock = 64 * 1024;
constexpr std::size_t kWholeFrom = 1024 * 1024;

}  // namespace

ReachBlock::~ReachBlock() { std::free(held_); }

void ReachBlock::Reach(std::size_t size) {
  if (size > most_) throw std::bad_alloc();
  if (size <= usable_) return;
  const std::size_t usable = size > kWholeFrom ? most_ : std::min(most_, std::max({size, 2 * usable_, kFirstBlock}));
  void* const grown = std::realloc(held_, usable);
  if (grown == nullptr) throw std::bad_alloc();
  held_ = grown;
  bytes_ = static_cast<std::uint8_t*>(grown);
  usable_ = usable;
}
