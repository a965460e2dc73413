// Loads modules built with xm_writer into a fresh player state, and checks
// what every loaded model must guarantee to the sequencer and the mixer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "player/memory_source.h"
#include "player/player_state.h"
#include "player/song_loader.h"
#include "xm_writer.h"

// Keeps the player state together with the module bytes, because the song source is given a
// pointer into Bytes. Moving the struct hands over the vector's buffer, so that pointer still
// holds after LoadBytes returns.
struct LoadedSong {
  std::unique_ptr<PlayerState> Player = std::make_unique<PlayerState>();
  std::vector<uint8_t> Bytes;
  int Result = 0;

  LoadedSong() = default;
  LoadedSong(LoadedSong&&) = default;
  ~LoadedSong() {
    // A moved-from LoadedSong has a null Player, so the arena is destroyed once, by the last
    // owner.
    if (Player) DestroySongArena(Player->PlayerHeap);
  }
  XmSong& Song() const { return Player->Song; }
  const XmPattern& Pattern(size_t i) const { return Player->Song.Patterns[i]; }
  const XmInstrument& Instrument(size_t i) const { return Player->Song.Instruments[i]; }
  // Sample slots can be null, so the caller must name one that the module filled.
  const XmSample& Sample(size_t instrument, size_t sample) const {
    return *Player->Song.Instruments[instrument].Samples[sample];
  }
};

inline LoadedSong LoadBytes(std::vector<uint8_t> bytes, size_t limit = kSongArenaLimit) {
  LoadedSong loaded;
  loaded.Bytes = std::move(bytes);
  PlayerState& player = *loaded.Player;
  // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function that returns void.
  EXPECT_TRUE(CreateSongArena(player.PlayerHeap, limit));
  // The pointer is taken only after the bytes have reached their final buffer in loaded.
  UseMemorySource(player.SongSource, loaded.Bytes.data(), static_cast<int32_t>(loaded.Bytes.size()));
  loaded.Result = LoadSong(player);
  return loaded;
}

inline LoadedSong LoadModule(const xmwriter::Module& module, size_t limit = kSongArenaLimit) {
  return LoadBytes(xmwriter::WriteXm(module), limit);
}

// Four channels, one 64-row pattern, one instrument with one 8-bit sample.
inline xmwriter::Module BasicModule() {
  xmwriter::Module module;
  module.Name = "basic";
  module.Orders = {0};
  module.Patterns.resize(1);
  module.SetCell(0, 0, 0, {49, 1, 0x40, 0x0C, 0x20});
  module.Instruments.push_back(xmwriter::SingleSampleInstrument(xmwriter::Sample::Pcm8({0, 10, 20, 30})));
  return module;
}

// What the sequencer and the mixer rely on, whatever the file held.
inline void ExpectModelInvariants(const PlayerState& player) {
  // ASSERT guards the counts and pointers that the loops below index with, so a bad model ends the
  // check here instead of reading out of bounds. The other checks use EXPECT, so one run reports
  // every broken rule it reaches.
  const XmSong& song = player.Song;
  ASSERT_GE(song.ChannelCount, 1u);
  ASSERT_LE(song.ChannelCount, kMaxChannels);
  ASSERT_GE(song.SongLength, 1u);
  ASSERT_LE(song.SongLength, kMaxSongLength);
  EXPECT_NE(song.SamplesPerTick, 0u);
  ASSERT_NE(song.Voices, nullptr);
  ASSERT_NE(song.Channels, nullptr);
  ASSERT_NE(song.Patterns, nullptr);
  ASSERT_NE(song.Instruments, nullptr);
  // Voices come in pairs: channel 3 must point at voice 6.
  for (uint32_t n = 0; n < song.ChannelCount; ++n) EXPECT_EQ(song.Channels[n].Voice, &song.Voices[2 * n]);
  for (uint32_t i = 0; i < song.SongLength; ++i) EXPECT_LT(song.Orders[i], song.PatternCount);
  // Only the low byte counts, so 0x0102 means 2 instruments. A cell's instrument number starts at
  // 1, with 0 for none, which is why the check below allows a number equal to the count.
  const uint32_t instruments = song.InstrumentCount & 0xFFu;
  for (uint32_t p = 0; p < song.PatternCount; ++p) {
    const XmPattern& pattern = song.Patterns[p];
    ASSERT_NE(pattern.Cells, nullptr) << "pattern " << p;
    // Cells lie in one flat array, row count times channel count: 64 rows of 4 channels make 256.
    for (size_t c = 0; c < size_t{pattern.RowCount} * song.ChannelCount; ++c)
      EXPECT_LE(pattern.Cells[c].Instrument, instruments);
  }
  for (uint32_t i = 0; i < instruments; ++i) {
    const XmInstrument& instrument = song.Instruments[i];
    for (auto [count, type, sustain, start, end] :
         {std::tuple{instrument.VolumePointCount, instrument.VolumeType, instrument.VolumeSustain,
                     instrument.VolumeLoopStart, instrument.VolumeLoopEnd},
          std::tuple{instrument.PanningPointCount, instrument.PanningType, instrument.PanningSustain,
                     instrument.PanningLoopStart, instrument.PanningLoopEnd}}) {
      EXPECT_LE(count, kEnvelopePoints);
      // An envelope with any flag set needs two points; one with no flags may have fewer, even 0.
      if (type != 0) {
        EXPECT_GE(count, 2);
      }
      if (type & EnvelopeSustain) {
        EXPECT_LT(sustain, count);
      }
      // Loop points are checked only when the flag is set, and only for range, not for their
      // order.
      if (type & EnvelopeLoop) {
        EXPECT_LT(start, count);
        EXPECT_LT(end, count);
      }
    }
    for (const XmSample* sample : instrument.Samples) {
      if (sample == nullptr) continue;
      EXPECT_GE(sample->Length, 0);
      EXPECT_LT(static_cast<uint32_t>(sample->Length), kMaxSampleFrames);
      EXPECT_GE(sample->LoopStart, 0);
      EXPECT_GE(sample->LoopLength, 0);
      // Added in 64 bits so that the sum cannot overflow. In a sample of 1000 frames, start 400
      // with length 600 just fits.
      EXPECT_LE(int64_t{sample->LoopStart} + sample->LoopLength, sample->Length);
      if (sample->LoopType == LoopForward || sample->LoopType == LoopPingPong) {
        EXPECT_GT(sample->LoopLength, 0);
      }
      // Holds for a sample of length 0 too.
      EXPECT_NE(sample->Data, nullptr);
    }
  }
}
