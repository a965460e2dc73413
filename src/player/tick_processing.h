#pragma once
// Every tick of a row after tick 0: the running volume-column commands and
// effects, and the oscillator and slide steps they share with tick 0.

struct MusicChannel;
struct PlayerState;

// Runs the later-tick work of the current row on every channel of
// player.Song.
void ProcessTick(PlayerState& player);

// One step of the channel's vibrato: sets this tick's PeriodOffset.
void VibratoStep(MusicChannel& channel);

// One step of the channel's tremolo: sets this tick's VolumeOffset.
void TremoloStep(MusicChannel& channel);

// Moves Period toward PortaTarget by 4 x PortaSpeed without passing it.
void TonePortaStep(MusicChannel& channel);

// One tick of the tremor counter: silences the channel in its off phase.
void TremorStep(MusicChannel& channel);
