// The song's arena and PlayerAlloc: every record a loaded song needs comes
// from here, and the whole of it is released in one go when the song stops.
// Nothing is freed piece by piece and nothing is allocated while music plays.
//
// An arena is created per load with an upper bound on the bytes it may take,
// so a hostile module cannot exhaust the machine: once the bound is reached
// PlayerAlloc returns null and the load fails. The memory comes either from
// one caller-supplied region, or in chunks from a backend (malloc by default;
// the player's private heap, player_heap.h, backs it with a heap of the
// system). Used by the loading thread only; no locking.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes a song may take by default: room for far larger modules than any
// real one, small enough for a 32-bit process.
inline constexpr size_t kSongArenaLimit = size_t{256} << 20;

// Alignment of every block PlayerAlloc returns.
inline constexpr size_t kPlayerAllocAlign = 16;

// A size or an address rounded up to kPlayerAllocAlign: the room a block
// takes, so that blocks laid out one after another stay aligned.
constexpr size_t AlignForPlayerAlloc(size_t value) {
  return (value + kPlayerAllocAlign - 1) & ~(kPlayerAllocAlign - 1);
}

// Where the chunks come from. Obtain returns bytes of memory (need not be
// zero-filled) or null; Release gives a block back.
struct ArenaBackend {
  void* (*Obtain)(void* context, size_t bytes);
  void (*Release)(void* context, void* block);
  void* Context;
};

struct ArenaChunk;

struct SongArena {
  ArenaBackend Backend;  // unused for a region arena
  ArenaChunk* Chunks;    // backend chunks, newest first
  uint8_t* Cursor;       // next free byte of the current chunk or region
  size_t Left;           // free bytes from Cursor on
  size_t Taken;          // bytes obtained from the backend so far
  size_t Limit;          // 0: the arena does not exist
  uint8_t Growable;      // 1 when backed by chunks, 0 for a fixed region
};

// Creates an arena that may take up to limit bytes from backend (null: the
// malloc backend). Returns false (and leaves no arena) when limit is 0.
bool CreateSongArena(SongArena& arena, size_t limit = kSongArenaLimit,
                     const ArenaBackend* backend = nullptr);

// Creates an arena over bytes of memory at region, owned by the caller.
bool CreateSongArenaOnRegion(SongArena& arena, void* region, size_t bytes);

// Releases everything the arena handed out; the arena no longer exists.
// Safe on an arena that does not exist.
void DestroySongArena(SongArena& arena);

inline bool SongArenaExists(const SongArena& arena) { return arena.Limit != 0; }

// A zero-filled block of bytes (aligned to kPlayerAllocAlign), or null when
// the arena does not exist, its bound is reached or the backend refuses.
// A request of 0 bytes gives a valid, empty block.
void* PlayerAlloc(SongArena& arena, size_t bytes);
