#include "player/sequencer/tick_start.h"

#include <cstdint>

#include "player/player_state.h"
#include "player/sequencer/row_processing.h"
#include "player/song_model.h"
#include "player/sequencer/tick_processing.h"

namespace {

// After a row that asked for no jump: the next row of the pattern, else the
// next order, else the end of the song. Returns false at the end of a song
// that must not loop.
bool AdvanceNaturally(XmSong& song, const XmPattern* pattern, bool noLoop) {
  int16_t rowCount = pattern != nullptr ? static_cast<int16_t>(pattern->RowCount) : 0;
  if (static_cast<int16_t>(song.Row + 1) < rowCount) {
    song.NextRow = song.Row + 1;
  } else if (song.OrderPos + 1 < song.SongLength) {
    song.NextOrder = song.OrderPos + 1;
    song.NextRow = 0;
  } else if (noLoop) {
    return false;
  } else {
    song.NextOrder = song.RestartPos < song.SongLength ? song.RestartPos : 0;
    song.NextRow = 0;
  }
  return true;
}

}  // namespace

bool StartTick(PlayerState& player) {
  XmSong& song = player.Song;
  if (song.Tick != 0) {
    ProcessTick(player);
  } else {
    int32_t order = song.NextOrder;
    int32_t row = song.NextRow;
    song.NextOrder = -1;
    song.NextRow = -1;
    if (order >= 0) song.OrderPos = order;
    if (row >= 0) song.Row = row;
    const XmPattern* pattern = ProcessRow(player);
    if (song.NextRow == -1 && !AdvanceNaturally(song, pattern, player.NoLoop != 0)) return false;
  }
  // Read after the processing: this tick's own tempo, speed and delay count.
  song.TickFramesLeft = song.SamplesPerTick;
  song.Tick += 1;
  if (song.Tick >= song.Speed + song.PatternDelayTicks) {
    song.Tick = 0;
    song.PatternDelayTicks = 0;
  }
  return true;
}
