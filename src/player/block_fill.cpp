// FillBlock: one block of the output ring, sequencer ticks included.

#include "player/block_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "player/mixer.h"
#include "player/player_state.h"
#include "player/row_processing.h"
#include "player/song_model.h"
#include "player/tick_processing.h"

namespace {

constexpr uint32_t kBlockSamples = kBlockFrames * kOutputChannels;
constexpr uint32_t kFramesPerMillisecond = kFrameRate / 1000;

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

// The start of a tick: the row on tick 0, the running effects otherwise.
// Returns false at the end of a song that must not loop.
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

// Runs the sequencer and the mixer over the whole block. Returns false at
// the end of a song that must not loop.
bool MixBlock(PlayerState& player) {
  XmSong& song = player.Song;
  uint32_t done = 0;
  while (done < kBlockFrames) {
    if (song.TickFramesLeft == 0 && !StartTick(player)) return false;
    uint32_t frames = std::min(kBlockFrames - done, song.TickFramesLeft);
    MixVoices(song, player.MixBuffer, done, frames);
    // Each stretch drops its remainder, so the clock runs a little slow.
    song.PlayTimeMs += frames / kFramesPerMillisecond;
    song.TickFramesLeft -= frames;
    done += frames;
  }
  player.LevelRing[player.WriteBlock].TimeMs.store(song.PlayTimeMs, std::memory_order_relaxed);
  return true;
}

}  // namespace

void ConvertBlock(PlayerState& player) {
  int32_t divisor = player.VolumeDivisor.load(std::memory_order_relaxed);
  // 0 means the volume was never set; a division by it would be fatal.
  if (divisor == 0) divisor = static_cast<int32_t>(kFullVolumeDivisor);
  int16_t* block = player.OutputRing + player.WriteBlock * kBlockSamples;
  const float* mix = player.MixBuffer;
  uint32_t sums[kOutputChannels] = {0, 0};
  for (uint32_t i = 0; i < kBlockSamples; ++i) {
    float clamped = std::clamp(mix[i], -32768.0f, 32767.0f);
    int32_t value = static_cast<int32_t>(std::lrint(clamped)) * 16 / divisor;
    block[i] = static_cast<int16_t>(value);
    sums[i & 1] += static_cast<uint32_t>(std::abs(value));
  }
  player.WriteBlock = (player.WriteBlock + 1) % kRingBlocks;
  uint32_t level = ((sums[0] / kBlockFrames) << 16) | ((sums[1] / kBlockFrames) & 0xFFFF);
  player.LevelRing[player.WriteBlock].Level.store(level, std::memory_order_relaxed);
}

bool FillBlock(PlayerState& player) {
  std::fill(std::begin(player.MixBuffer), std::end(player.MixBuffer), 0.0f);
  // While paused the block stays silent and the song stands still.
  if (player.Paused.load(std::memory_order_relaxed) == 0 && !MixBlock(player)) return false;
  ConvertBlock(player);
  return true;
}
