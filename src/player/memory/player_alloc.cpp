#include "player/memory/player_alloc.h"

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

// Takes a chunk with room for at least bytes from the backend, within the
// limit. Returns its usable start, or null.
uint8_t* ObtainChunk(SongArena& arena, size_t bytes, size_t& usable) {
  // Room for the chunk header and for aligning the first block, whatever
  // alignment the backend gives.
  const size_t header = sizeof(ArenaChunk) + kPlayerAllocAlign;
  size_t want = bytes < kChunkBytes - header ? kChunkBytes : bytes + header;
  const size_t room = arena.Limit - arena.Taken;
  if (want > room) {
    if (bytes + header > room) return nullptr;
    want = room;  // the last chunk takes what the limit still allows
  }
  void* block = arena.Backend.Obtain(arena.Backend.Context, want);
  if (block == nullptr) return nullptr;
  auto* chunk = static_cast<ArenaChunk*>(block);
  chunk->Next = arena.Chunks;
  arena.Chunks = chunk;
  arena.Taken += want;
  const auto start = reinterpret_cast<uintptr_t>(chunk) + sizeof(ArenaChunk);
  const uintptr_t aligned = AlignForPlayerAlloc(start);
  usable = want - sizeof(ArenaChunk) - (aligned - start);
  return reinterpret_cast<uint8_t*>(aligned);
}

}  // namespace

bool CreateSongArena(SongArena& arena, size_t limit, const ArenaBackend* backend) {
  arena = SongArena{};
  if (limit == 0) return false;
  arena.Backend = backend != nullptr ? *backend : kMallocBackend;
  arena.Limit = limit;
  arena.Growable = 1;
  return true;
}

bool CreateSongArenaOnRegion(SongArena& arena, void* region, size_t bytes) {
  arena = SongArena{};
  if (region == nullptr || bytes == 0) return false;
  // Start at the first aligned byte of the region.
  const auto address = reinterpret_cast<uintptr_t>(region);
  const size_t skip = AlignForPlayerAlloc(address) - address;
  if (skip >= bytes) return false;
  arena.Cursor = static_cast<uint8_t*>(region) + skip;
  arena.Left = bytes - skip;
  arena.Limit = bytes;
  return true;
}

void DestroySongArena(SongArena& arena) {
  if (arena.Growable) {
    for (ArenaChunk* chunk = arena.Chunks; chunk != nullptr;) {
      ArenaChunk* next = chunk->Next;
      arena.Backend.Release(arena.Backend.Context, chunk);
      chunk = next;
    }
  }
  arena = SongArena{};
}

void* PlayerAlloc(SongArena& arena, size_t bytes) {
  if (!SongArenaExists(arena)) return nullptr;
  if (bytes > arena.Limit) return nullptr;
  const size_t size = AlignForPlayerAlloc(bytes);
  uint8_t* block;
  if (size <= arena.Left) {
    block = arena.Cursor;
    arena.Cursor += size;
    arena.Left -= size;
  } else {
    if (!arena.Growable) return nullptr;
    size_t usable = 0;
    block = ObtainChunk(arena, size, usable);
    if (block == nullptr) return nullptr;
    // Keep bump-allocating from whichever chunk has more room left.
    if (usable - size > arena.Left) {
      arena.Cursor = block + size;
      arena.Left = usable - size;
    }
  }
  std::memset(block, 0, bytes);
  return block;
}
