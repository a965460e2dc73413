/*
 * Backs the song's arena with a platform heap: the arena calls ObtainFromHeap for each chunk, and
 * the heap handle travels as the backend's context.
 */
#include "player/player_heap.h"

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
  if (!PlayerHeapCreate(player.PlayerHeap, kPlayerHeapLimit, &backend)) {
    ActivePlayerPlatform().DestroyHeap(heap);
    return false;
  }
  return true;
}

void DestroyPlayerHeap(PlayerState& player) {
  if (!PlayerHeapExists(player.PlayerHeap)) return;
  // Take the handle first, since PlayerHeapDestroy resets the arena, and destroy the heap last,
  // because the chunk headers that call walks lie inside it.
  PlatformHandle heap = player.PlayerHeap.Backend.Context;
  PlayerHeapDestroy(player.PlayerHeap);
  ActivePlayerPlatform().DestroyHeap(heap);
}
