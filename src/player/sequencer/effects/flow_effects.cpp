#include "player/sequencer/effects/flow_effects.h"

#include "player/channel_records.h"
#include "player/sequencer/effects/effect_context.h"
#include "player/sequencer/effects/effect_numbers.h"
#include "player/song_model.h"

namespace {

// F below this sets the speed, from it on the tempo.
constexpr uint8_t kFirstTempo = 0x20;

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
  PatternLoopMemory& loop = channel.Loop;
  if (y == 0) {
    loop.Row = song.Row;
    return;
  }
  if (loop.Count == 0) {
    loop.Count = y;
    song.NextRow = loop.Row;
    return;
  }
  if (--loop.Count != 0) song.NextRow = loop.Row;
}

// The row lasts y + 1 times the speed in force now; the last one of the row
// wins, EE0 included.
void PatternDelay(uint8_t y, MusicChannel&, RowContext& context) {
  XmSong& song = *context.Song;
  song.PatternDelayTicks = y * song.Speed;
}

// Acts at once: the block fill reads Speed and SamplesPerTick after this
// tick's processing.
void SetSpeedOrTempo(uint8_t param, MusicChannel&, RowContext& context) {
  if (param < kFirstTempo) {
    context.Song->Speed = param;
  } else {
    SetTempo(*context.Song, param);
  }
}
