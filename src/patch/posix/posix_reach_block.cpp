#include "patch/reach_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

std::size_t InHugePages(std::size_t size) { return (size + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

ReachBlock::~ReachBlock() {
  if (held_ != nullptr) ::munmap(held_, heldSize_);
}

void ReachBlock::Reach(std::size_t size) {
  if (size > most_) throw std::bad_alloc();
  if (size <= usable_) return;
  // All of it at once, with a huge page more so that it can start on one's
  // edge: a claim on address space, not on memory.
  heldSize_ = InHugePages(most_) + kHugePage;
  void* const held =
      ::mmap(nullptr, heldSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (held == MAP_FAILED) throw std::bad_alloc();
  held_ = held;
  bytes_ = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(held) + kHugePage - 1) & ~(kHugePage - 1));
  usable_ = most_;
  // Advice: where the system has no huge pages, 4 KB ones serve.
  ::madvise(bytes_, InHugePages(most_), MADV_HUGEPAGE);
}
