#pragma once
// Tick 0 of a row: reads the row's cells, takes over notes, instruments and
// volume-column commands, runs the row-start effects and updates the voices.

#include <cstdint>

struct MusicChannel;
struct PlayerState;
struct XmPattern;
struct XmSample;

// Plays row Row of the pattern that Orders names at OrderPos on every channel
// of player.Song and returns that pattern, whose RowCount decides the next
// row. A row at or past the pattern's end plays as a row of empty cells.
XmPattern* ProcessRow(PlayerState& player);

// Amiga period of a real note (counted from 0) under the sample's FineTune.
int32_t AmigaPeriod(int32_t realNote, const XmSample& sample);

// The row-start meaning of a volume-column byte.
void ApplyVolumeColumn(MusicChannel& channel, uint8_t volumeCommand);
