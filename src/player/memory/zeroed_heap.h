#pragma once
// A private heap made of zero-filled blocks from the C library, all freed
// together: the song's heap on systems that have no private heaps of their
// own (the native build, the browser). Used by the loading thread only.

#include <cstddef>

#include "player/player_platform.h"

// Never null.
PlatformHandle CreateZeroedHeap();
// A zero-filled block (a request of 0 bytes still gets one), or null when
// memory runs out.
void* ZeroedHeapAlloc(PlatformHandle heap, std::size_t bytes);
// Frees the heap and every block taken from it.
void DestroyZeroedHeap(PlatformHandle heap);
