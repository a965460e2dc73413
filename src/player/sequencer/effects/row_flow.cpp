#include "player/sequencer/effects/row_flow.h"

#include "player/channel_records.h"
#include "player/sequencer/effects/effect_numbers.h"
#include "player/sequencer/effects/row_context.h"
#include "player/song_model.h"

namespace {

// The order after the current one; the end of the song wraps to order 0.
int32_t FollowingOrder(const XmSong& song, int32_t order) {
  return order + 1 < static_cast<int32_t>(song.SongLength) ? order + 1 : 0;
}

}  // namespace

void PositionJump(uint8_t param, MusicChannel&, RowContext& context) {
  XmSong& song = *context.Song;
  song.NextRow = 0;
  song.NextOrder = param < song.SongLength ? param : 0;
  context.JumpSeen = true;
}

// The parameter reads as two decimal digits: D1F is row 10 + 15 = 25. The
// row is not checked against the next pattern's length.
void PatternBreak(uint8_t param, MusicChannel&, RowContext& context) {
  XmSong& song = *context.Song;
  song.NextRow = 10 * HighNibble(param) + LowNibble(param);
  if (!context.JumpSeen) song.NextOrder = FollowingOrder(song, song.OrderPos);
}

// E60 marks the loop start; E6y jumps back to it until it has done so y times.
void PatternLoop(uint8_t y, MusicChannel& channel, RowContext& context) {
  XmSong& song = *context.Song;
  if (y == 0) {
    channel.LoopRow = song.Row;
    return;
  }
  if (channel.LoopCount == 0) {
    channel.LoopCount = y;
    song.NextRow = channel.LoopRow;
    return;
  }
  if (--channel.LoopCount != 0) song.NextRow = channel.LoopRow;
}

// The row lasts y + 1 times the speed in force now; the last one of the row
// wins, EE0 included.
void PatternDelay(uint8_t y, MusicChannel&, RowContext& context) {
  XmSong& song = *context.Song;
  song.PatternDelayTicks = y * song.Speed;
}
