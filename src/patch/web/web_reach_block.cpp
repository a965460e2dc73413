#include "patch/reach_block.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// The first block; a small patch takes no more.
constexpr std::size_t kFirstBlock = 64 * 1024;

}  // namespace

ReachBlock::~ReachBlock() { std::free(held_); }

void ReachBlock::Reach(std::size_t size) {
  if (size > most_) throw std::bad_alloc();
  if (size <= usable_) return;
  const std::size_t usable = std::min(most_, std::max({size, 2 * usable_, kFirstBlock}));
  void* const grown = std::realloc(held_, usable);
  if (grown == nullptr) throw std::bad_alloc();
  held_ = grown;
  bytes_ = static_cast<std::uint8_t*>(grown);
  usable_ = usable;
}
