// The song's arena on top of the system's private heap: every chunk the
// arena takes comes from one heap created for the song, and the heap is
// destroyed whole when the song stops.
#pragma once

struct PlayerState;

// False when the system heap cannot be created.
bool CreatePlayerHeap(PlayerState& player);
// Safe when there is no heap.
void DestroyPlayerHeap(PlayerState& player);
