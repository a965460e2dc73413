/*
 * Finds the pattern being played and the cells of its current row, which are stored row after row.
 */
#include "player/sequencer/pattern_row.h"

#include <array>
#include <cstddef>

#include "player/song_model.h"

namespace {

// Stands in for a row outside the pattern.
const std::array<PatternCell, kMaxChannels> EmptyRow{};

}  // namespace

XmPattern& CurrentPattern(XmSong& song) { return song.Patterns[song.Orders[song.OrderPos]]; }

const PatternCell* CurrentRowCells(const XmSong& song, const XmPattern& pattern) {
  if (song.Row < 0 || song.Row >= static_cast<int32_t>(pattern.RowCount)) {
    return EmptyRow.data();
  }
  // With 8 channels, row 3 begins at cell 24.
  return pattern.Cells + static_cast<size_t>(song.Row) * song.ChannelCount;
}
