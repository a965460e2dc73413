#pragma once
// Every tick of a row after tick 0: the running volume-column commands and
// effects, the envelopes and the voices.

struct PlayerState;

// Runs the later-tick work of the current row on every channel of
// player.Song.
void ProcessTick(PlayerState& player);
