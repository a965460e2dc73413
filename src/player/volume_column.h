#pragma once
// The volume-column commands on the later ticks of a row (the row-start
// meaning is ApplyVolumeColumn in row_processing.h).

#include <cstdint>

struct MusicChannel;

// Runs the later-tick meaning of a volume-column byte: the slides, the
// vibrato and the tone portamento keep going on every tick of the row.
void RunVolumeColumnTick(MusicChannel& channel, uint8_t volumeCommand);
