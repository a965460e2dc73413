#include "player/player_alloc.h"

#include <cstdlib>
#include <cstring>

// Header in front of every backend chunk, so the arena can give them back.
struct ArenaChunk {
  ArenaChunk* Next;
};

namespace {

// Chunks of this size hold the many small records; a larger block gets a
// chunk of its own.
constexpr size_t kChunkBytes = size_t{1} << 20;

void* MallocObtain(void*, size_t bytes) { return std::malloc(bytes); }
void MallocRelease(void*, void* block) { std::free(block); }

constexpr ArenaBackend kMallocBackend{MallocObtain, MallocRelease, nullptr};

size_t AlignUp(size_t bytes) { return (bytes + kPlayerAllocAlign - 1) & ~(kPlayerAllocAlign - 1); }

// Takes a chunk with room for at least bytes from the backend, within the
// limit. Returns its usable start, or null.
uint8_t* ObtainChunk(PlayerArena& heap, size_t bytes, size_t& usable) {
  // Room for the chunk header and for aligning the first block, whatever
  // alignment the backend gives.
  const size_t header = sizeof(ArenaChunk) + kPlayerAllocAlign;
  size_t want = bytes < kChunkBytes - header ? kChunkBytes : bytes + header;
  const size_t room = heap.Limit - heap.Taken;
  if (want > room) {
    if (bytes + header > room) return nullptr;
    want = room;  // the last chunk takes what the limit still allows
  }
  void* block = heap.Backend.Obtain(heap.Backend.Context, want);
  if (block == nullptr) return nullptr;
  auto* chunk = static_cast<ArenaChunk*>(block);
  chunk->Next = heap.Chunks;
  heap.Chunks = chunk;
  heap.Taken += want;
  const auto start = reinterpret_cast<uintptr_t>(chunk) + sizeof(ArenaChunk);
  const uintptr_t aligned = AlignUp(start);
  usable = want - sizeof(ArenaChunk) - (aligned - start);
  return reinterpret_cast<uint8_t*>(aligned);
}

}  // namespace

bool PlayerHeapCreate(PlayerArena& heap, size_t limit, const ArenaBackend* backend) {
  heap = PlayerArena{};
  if (limit == 0) return false;
  heap.Backend = backend != nullptr ? *backend : kMallocBackend;
  heap.Limit = limit;
  heap.Growable = 1;
  return true;
}

bool PlayerHeapCreateOnRegion(PlayerArena& heap, void* region, size_t bytes) {
  heap = PlayerArena{};
  if (region == nullptr || bytes == 0) return false;
  // Start at the first aligned byte of the region.
  const auto address = reinterpret_cast<uintptr_t>(region);
  const size_t skip = AlignUp(address) - address;
  if (skip >= bytes) return false;
  heap.Cursor = static_cast<uint8_t*>(region) + skip;
  heap.Left = bytes - skip;
  heap.Limit = bytes;
  return true;
}

void PlayerHeapDestroy(PlayerArena& heap) {
  if (heap.Growable) {
    for (ArenaChunk* chunk = heap.Chunks; chunk != nullptr;) {
      ArenaChunk* next = chunk->Next;
      heap.Backend.Release(heap.Backend.Context, chunk);
      chunk = next;
    }
  }
  heap = PlayerArena{};
}

void* PlayerAlloc(PlayerArena& heap, size_t bytes) {
  if (!PlayerHeapExists(heap)) return nullptr;
  if (bytes > heap.Limit) return nullptr;
  const size_t size = AlignUp(bytes);
  uint8_t* block;
  if (size <= heap.Left) {
    block = heap.Cursor;
    heap.Cursor += size;
    heap.Left -= size;
  } else {
    if (!heap.Growable) return nullptr;
    size_t usable = 0;
    block = ObtainChunk(heap, size, usable);
    if (block == nullptr) return nullptr;
    // Keep bump-allocating from whichever chunk has more room left.
    if (usable - size > heap.Left) {
      heap.Cursor = block + size;
      heap.Left = usable - size;
    }
  }
  std::memset(block, 0, bytes);
  return block;
}
