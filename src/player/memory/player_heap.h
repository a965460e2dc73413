// The player's private heap, PlayerState::PlayerHeap: the song's arena
// (player_alloc.h), every chunk of which comes from one heap of the system
// created for the song. The system heap is destroyed whole when the song
// stops.
#pragma once

struct PlayerState;

// False when the system heap cannot be created.
bool CreatePlayerHeap(PlayerState& player);
// Safe when there is no heap.
void DestroyPlayerHeap(PlayerState& player);
