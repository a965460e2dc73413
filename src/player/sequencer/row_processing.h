#pragma once
// Tick 0 of a row: reads the row's cells, takes over notes, instruments and
// volume-column commands, runs the row-start effects and updates the voices.

struct PlayerState;
struct XmPattern;

// Plays row Row of the pattern that Orders names at OrderPos on every channel
// of player.Song and returns that pattern, whose RowCount decides the next
// row. A row at or past the pattern's end plays as a row of empty cells.
XmPattern* ProcessRow(PlayerState& player);
