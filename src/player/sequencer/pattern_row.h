#pragma once
// The cells of the row being played.

struct PatternCell;
struct XmPattern;
struct XmSong;

// The pattern that the order table names at OrderPos.
XmPattern& CurrentPattern(XmSong& song);

// The ChannelCount cells of row Row in the pattern. A break or loop may send
// Row past the pattern's end; such a row reads as empty cells, so nothing is
// read outside the pattern.
const PatternCell* CurrentRowCells(const XmSong& song, const XmPattern& pattern);
