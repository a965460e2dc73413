/*
 * Backs the song's arena with a platform heap, whose handle travels as the backend's Context from
 * creation through each chunk request to destruction.
 */
#include "player/memory/player_heap.h"

#include "player/player_platform.h"
#include "player/player_state.h"

namespace {

void* ObtainFromHeap(void* heap, size_t bytes) {
  return ActivePlayerPlatform().HeapAllocZeroed(heap, bytes);
}

// Chunks are never given back one by one: the whole heap goes at once.
void KeepUntilHeapDestroyed(void*, void*) {}

}  // namespace

bool CreatePlayerHeap(PlayerState& player) {
  PlatformHandle heap = ActivePlayerPlatform().CreateHeap();
  if (heap == nullptr) return false;
  const ArenaBackend backend{ObtainFromHeap, KeepUntilHeapDestroyed, heap};
  if (!CreateSongArena(player.PlayerHeap, kSongArenaLimit, &backend)) {
    // No arena holds the handle now, so it would leak.
    ActivePlayerPlatform().DestroyHeap(heap);
    return false;
  }
  return true;
}

void DestroyPlayerHeap(PlayerState& player) {
  if (!SongArenaExists(player.PlayerHeap)) return;
  // Fetched first because DestroySongArena clears Context; the heap goes last because that call
  // still walks chunk headers stored in it.
  PlatformHandle heap = player.PlayerHeap.Backend.Context;
  DestroySongArena(player.PlayerHeap);
  ActivePlayerPlatform().DestroyHeap(heap);
}
