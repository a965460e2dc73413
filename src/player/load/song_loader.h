// Builds the song model (song_model.h) from an XM module.
#pragma once

#include <cstdint>

struct PlayerState;

// Reads the module through player.SongSource in one pass and fills
// player.Song, player.SongTitle and player.EmptySample, taking every record
// from player.PlayerHeap, which must exist. Returns 0 when the module is
// rejected or memory runs out, with the reason in player.LoadRefusal; what
// was built so far stays in the arena and goes when the arena is destroyed. Whatever the file holds, the model it
// leaves behind keeps every read and write of the sequencer and the mixer
// inside the song's memory.
int LoadSong(PlayerState& player);
