/*
 * Grows a block in place: the first reach reserves address space for the most it may hold, and
 * later ones commit only the steps still lacking, so the bytes already written never move.
 */
#include "patch/reach_block.h"

#include <windows.h>

#include <algorithm>
#include <new>

namespace {

// The system's granularity of reserving; commits follow it too.
constexpr std::size_t kStep = 64 * 1024;

// Rounds up to whole steps: 1 gives 65536, 65537 gives 131072.
std::size_t InSteps(std::size_t size) { return (size + kStep - 1) / kStep * kStep; }

}  // namespace

ReachBlock::~ReachBlock() {
  // MEM_RELEASE requires a size of 0 and frees the whole reservation, committed pages included.
  if (held_ != nullptr) VirtualFree(held_, 0, MEM_RELEASE);
}

void ReachBlock::Reach(std::size_t size) {
  if (size > most_) throw std::bad_alloc();
  if (size <= usable_) return;
  if (held_ == nullptr) {
    held_ = VirtualAlloc(nullptr, InSteps(most_), MEM_RESERVE, PAGE_NOACCESS);
    if (held_ == nullptr) throw std::bad_alloc();
    bytes_ = static_cast<std::uint8_t*>(held_);
  }
  const std::size_t usable = std::min(InSteps(most_), InSteps(size));
  if (VirtualAlloc(bytes_ + usable_, usable - usable_, MEM_COMMIT, PAGE_READWRITE) == nullptr) throw std::bad_alloc();
  usable_ = usable;
}
