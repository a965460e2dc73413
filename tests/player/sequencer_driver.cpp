/*
 * Plays a loaded module through the player's own row and tick routines, one tick per step. The
 * constructor writes the module out as XM bytes and loads them into a fresh player state. Step
 * then starts a row when Tick is 0 or handles a later tick, and NextOrder and NextRow carry the
 * position from one row to the next.
 */
#include "sequencer_driver.h"

#include "player/memory_source.h"
#include "player/player_alloc.h"
#include "player/row_processing.h"
#include "player/song_loader.h"
#include "player/song_source.h"
#include "player/tick_processing.h"

SequencerDriver::SequencerDriver(const xmwriter::Module& module)
    : bytes_(xmwriter::WriteXm(module)), player_(std::make_unique<PlayerState>()) {
  if (!CreateSongArena(player_->PlayerHeap)) return;
  UseMemorySource(player_->SongSource, bytes_.data(), static_cast<int32_t>(bytes_.size()));
  loaded_ = LoadSong(*player_) != 0;
}

SequencerDriver::~SequencerDriver() { DestroySongArena(player_->PlayerHeap); }

void SequencerDriver::Step() {
  XmSong& song = player_->Song;
  if (song.Tick != 0) {
    ProcessTick(*player_);
  } else {
    const int32_t order = song.NextOrder;
    const int32_t row = song.NextRow;
    // Cleared before ProcessRow, so a NextRow still at -1 afterwards means the row itself chose no
    // target and the natural advance applies.
    song.NextOrder = -1;
    song.NextRow = -1;
    if (order >= 0) song.OrderPos = order;
    if (row >= 0) song.Row = row;
    const XmPattern* pattern = ProcessRow(*player_);
    if (song.NextRow == -1) {
      // With 64 rows, row 62 leads to 63; row 63 gives 64, which is not below 64, so the next
      // order starts at row 0.
      if (static_cast<int16_t>(song.Row + 1) < static_cast<int16_t>(pattern->RowCount)) {
        song.NextRow = song.Row + 1;
      } else if (song.OrderPos + 1 < song.SongLength) {
        song.NextOrder = song.OrderPos + 1;
        song.NextRow = 0;
      } else {
        // Past the last order, a restart position outside the song falls back to order 0.
        song.NextOrder = song.RestartPos < song.SongLength ? song.RestartPos : 0;
        song.NextRow = 0;
      }
    }
  }
  song.Tick += 1;
  // Speed 6 gives ticks 0 to 5; 6 delay ticks stretch that row alone to 12.
  if (song.Tick >= song.Speed + song.PatternDelayTicks) {
    song.Tick = 0;
    song.PatternDelayTicks = 0;
  }
}

void SequencerDriver::Steps(int ticks) {
  for (int i = 0; i < ticks; ++i) Step();
}

void SequencerDriver::PlayRow() {
  // Tests after stepping, because Tick is already 0 when a row is due.
  do {
    Step();
  } while (player_->Song.Tick != 0);
}

void SequencerDriver::PlayRows(int rows) {
  for (int i = 0; i < rows; ++i) PlayRow();
}

xmwriter::Sample TestSample() {
  std::vector<int16_t> frames(1000);
  // A square wave of 40 frames, so the 600-frame loop holds 15 whole periods.
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = (i / 20) % 2 ? 60 : -60;
  xmwriter::Sample sample = xmwriter::Sample::Pcm8(frames);
  sample.LoopStart = 0;
  sample.LoopLength = 600;
  sample.LoopType = 1;
  sample.Volume = 40;
  sample.Panning = 100;
  return sample;
}

xmwriter::Module TestSong(uint16_t channels, uint16_t rows) {
  xmwriter::Module song;
  song.Channels = channels;
  song.Flags = 1;
  song.Speed = 6;
  song.Bpm = 125;
  song.Orders = {0};
  song.Patterns.resize(1);
  song.Patterns[0].Rows = rows;
  song.Instruments.push_back(xmwriter::SingleSampleInstrument(TestSample()));
  return song;
}
