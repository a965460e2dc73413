// The player's process-wide state, one struct.
//
// The program has exactly one instance, ThePlayer, which the public entries
// (PlaySong, StopSong, SetSongVolume, ...) work on. Every other operation of
// the player takes the state it works on as its first argument
// (PlayerState& player), or the part of it it needs (XmSong&, MusicChannel&,
// ...), and touches no global, so a test makes a fresh instance with
// `auto player = std::make_unique<PlayerState>();` (value-initialised: all
// zero, EmptySample ready) and runs on it.
//
// Values the caller's thread and the audio thread share are single aligned
// words held in std::atomic (lock-free on every target); everything else
// belongs to whichever thread runs FillBlock.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/channel_records.h"
#include "player/load/load_refusal.h"
#include "player/load/song_source.h"
#include "player/memory/player_alloc.h"
#include "player/output_format.h"
#include "player/song_model.h"

inline constexpr uint32_t kSongTitleBytes = 24;
inline constexpr uint32_t kFullVolumeDivisor = 16;

// What the block fill leaves behind for GetSongLevels and GetSongTime.
struct BlockLevel {
  std::atomic<uint32_t> Level;   // high 16 bits: left mean |sample|; low: right
  std::atomic<uint32_t> TimeMs;  // PlayTimeMs after the block was mixed
};

struct PlayerState {
  SongArena PlayerHeap;            // the private heap (memory/player_heap.h); none when stopped
  void* AudioThreadHandle;         // opaque thread handle; null when not running
  void* OutputDevice;              // opaque waveform device; null when closed
  uint32_t WriteBlock;             // 0..15, the OutputRing block filled next
  std::atomic<uint32_t> StopRequest;   // non-zero tells AudioThread to end
  uint8_t NoLoop;                  // stop at the end of the song
  std::atomic<uint8_t> Paused;     // blocks come out silent, the song stands
  std::atomic<int32_t> VolumeDivisor;  // sample x 16 / VolumeDivisor; 0 = never set
  std::atomic<uint32_t> LevelIndex;    // 0..15, entry of LevelRing the getters read
  BlockLevel LevelRing[kRingBlocks];
  char SongTitle[kSongTitleBytes];  // at most 20 characters, then zero bytes
  struct SongSource SongSource;     // the source of the song being loaded
  struct LoadRefusal LoadRefusal;   // why the last LoadSong failed; Reason None after a load

  XmSong Song;
  XmSample EmptySample{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kEmptySampleFrames};

  // 16 blocks x 1024 frames x (left, right), 16-bit PCM, looped by the device.
  alignas(16) int16_t OutputRing[kRingBlocks * kBlockSamples];
  // 1024 frames x (left, right) in 16-bit sample units, summed by MixVoices.
  alignas(16) float MixBuffer[kBlockSamples];
};
static_assert(sizeof(PlayerState::OutputRing) == kOutputRingBytes);

// The program's one instance.
extern PlayerState ThePlayer;
