#pragma once
// The volume-column commands: their meaning at the row start and on the
// later ticks of a row. Neither clamps; the channel update brings Volume
// back into range.

#include <cstdint>

struct MusicChannel;

// The row-start meaning of a volume-column byte, run by the row start and
// by the delayed note start.
void ApplyVolumeColumn(MusicChannel& channel, uint8_t volumeCommand);

// The later-tick meaning: the slides, the vibrato and the tone portamento
// keep going on every tick of the row.
void RunVolumeColumnTick(MusicChannel& channel, uint8_t volumeCommand);
