/*
 * Records each calloc block in a vector so that destroying the heap can free them all.
 */
#include "player/memory/zeroed_heap.h"

#include <cstdlib>
#include <vector>

namespace {

struct ZeroedHeap {
  std::vector<void*> blocks;
};

}  // namespace

PlatformHandle CreateZeroedHeap() { return static_cast<PlatformHandle>(new ZeroedHeap); }

void* ZeroedHeapAlloc(PlatformHandle heap, std::size_t bytes) {
  // calloc may return null for 0 bytes, which would look like exhausted memory.
  void* block = std::calloc(1, bytes == 0 ? 1 : bytes);
  if (block != nullptr) static_cast<ZeroedHeap*>(heap)->blocks.push_back(block);
  return block;
}

void DestroyZeroedHeap(PlatformHandle heap) {
  auto* zeroed = static_cast<ZeroedHeap*>(heap);
  for (void* block : zeroed->blocks) std::free(block);
  delete zeroed;
}
