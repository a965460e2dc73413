/*
 * Turns a caller's volume into an output divisor and reads back levels, time and title from the
 * given player state; the forms without a player pass ThePlayer. Volume, levels and time go
 * through atomics, so they can be used while the audio thread runs.
 */
#include "player/control/player_entries.h"

#include "player/player_state.h"

namespace {

constexpr int32_t kLoudestVolume = 64;
// The divisor of volume v is 80 - v: gain 1.0 at 64, 0.5 at 48, 0.2 at 1.
constexpr int32_t kVolumeDivisorBase = 80;
// Large enough that every sample x 16 divides to 0.
constexpr int32_t kSilentVolumeDivisor = 0x7FFFFFD0;

}  // namespace

void SetSongVolume(PlayerState& player, int32_t volume) {
  int32_t divisor = static_cast<int32_t>(kFullVolumeDivisor);
  // Zero needs its own case: 80 - 0 would give a divisor of 80, a gain of 0.2 that is still heard.
  if (volume == 0) {
    divisor = kSilentVolumeDivisor;
  } else if (volume > 0 && volume <= kLoudestVolume) {
    divisor = kVolumeDivisorBase - volume;
  }
  player.VolumeDivisor.store(divisor, std::memory_order_relaxed);
}

uint32_t GetSongLevels(const PlayerState& player) {
  // The remainder keeps the slot inside the ring whatever the index holds.
  uint32_t index = player.LevelIndex.load(std::memory_order_relaxed) % kRingBlocks;
  return player.LevelRing[index].Level.load(std::memory_order_relaxed);
}

uint32_t GetSongTime(const PlayerState& player) {
  uint32_t index = player.LevelIndex.load(std::memory_order_relaxed) % kRingBlocks;
  return player.LevelRing[index].TimeMs.load(std::memory_order_relaxed);
}

// Hands out the player's own buffer, not a copy, so the text changes when a song is loaded or
// stopped.
const char* GetSongTitle(const PlayerState& player) { return player.SongTitle; }

void SetSongVolume(int32_t volume) { SetSongVolume(ThePlayer, volume); }
uint32_t GetSongLevels() { return GetSongLevels(ThePlayer); }
uint32_t GetSongTime() { return GetSongTime(ThePlayer); }
const char* GetSongTitle() { return GetSongTitle(ThePlayer); }
