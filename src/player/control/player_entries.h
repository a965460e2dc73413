#pragma once
// The player's small entries: output volume, and what a caller may read
// about the song while it plays. They take effect at the next block fill.

#include <cstdint>

struct PlayerState;

// Volume 1..64 scales the output by 16 / (80 - volume); 0 silences it
// completely; any other value means full volume.
void SetSongVolume(int32_t volume);

// Mean absolute left level in the high 16 bits, right in the low 16 bits,
// of the block at the level index.
uint32_t GetSongLevels();

// Playing time in milliseconds after the block at the level index.
uint32_t GetSongTime();

// The song title: at most 20 characters, then zero bytes; empty when stopped.
const char* GetSongTitle();

// The same entries on a given player state (the ones above use ThePlayer).
void SetSongVolume(PlayerState& player, int32_t volume);
uint32_t GetSongLevels(const PlayerState& player);
uint32_t GetSongTime(const PlayerState& player);
const char* GetSongTitle(const PlayerState& player);
