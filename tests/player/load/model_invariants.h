// What every loaded model must guarantee to the sequencer and the mixer,
// whatever the file held; the loader tests check it after every load.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>

#include "player/player_state.h"

// What the sequencer and the mixer rely on, whatever the file held.
inline void ExpectModelInvariants(const PlayerState& player) {
  // A failed ASSERT_ returns from this helper only, not from the test that called it. The limits
  // and pointers the loops below index with are therefore asserted before any loop runs.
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
  // Voices lie in pairs and a channel points at the first of its pair, so channel 3 must hold the
  // address of Voices[6].
  for (uint32_t n = 0; n < song.ChannelCount; ++n) EXPECT_EQ(song.Channels[n].Voice, &song.Voices[2 * n]);
  // SongLength is at least 1 here, so a song with no patterns fails too: no order is below 0.
  for (uint32_t i = 0; i < song.SongLength; ++i) EXPECT_LT(song.Orders[i], song.PatternCount);
  // Only the low byte counts, so 0x0103 means 3 instruments. Cells may hold 0 up to and including
  // that number, while the Instruments array is indexed from 0.
  const uint32_t instruments = song.InstrumentCount & 0xFFu;
  for (uint32_t p = 0; p < song.PatternCount; ++p) {
    const XmPattern& pattern = song.Patterns[p];
    ASSERT_NE(pattern.Cells, nullptr) << "pattern " << p;
    // Cells is one flat array, 384 entries for 64 rows of 6 channels. The row count is widened
    // first so the product is formed in size_t.
    for (size_t c = 0; c < size_t{pattern.RowCount} * song.ChannelCount; ++c)
      EXPECT_LE(pattern.Cells[c].Instrument, instruments);
  }
  for (uint32_t i = 0; i < instruments; ++i) {
    const XmInstrument& instrument = song.Instruments[i];
    // Both envelopes obey the same rules, so each is unpacked into the same five names and checked
    // by one body.
    for (auto [count, type, sustain, start, end] :
         {std::tuple{instrument.VolumePointCount, instrument.VolumeType, instrument.VolumeSustain,
                     instrument.VolumeLoopStart, instrument.VolumeLoopEnd},
          std::tuple{instrument.PanningPointCount, instrument.PanningType, instrument.PanningSustain,
                     instrument.PanningLoopStart, instrument.PanningLoopEnd}}) {
      EXPECT_LE(count, kEnvelopePoints);
      if (type != 0) {
        EXPECT_GE(count, 2);
      }
      // The sustain index matters only when its flag is set. It must name an existing point, so
      // with 12 points the highest valid index is 11.
      if (type & EnvelopeSustain) {
        EXPECT_LT(sustain, count);
      }
      if (type & EnvelopeLoop) {
        EXPECT_LT(start, count);
        EXPECT_LT(end, count);
      }
    }
    for (const XmSample* sample : instrument.Samples) {
      // Empty sample slots are allowed; only the slots in use have to meet the rules below.
      if (sample == nullptr) continue;
      EXPECT_GE(sample->Length, 0);
      EXPECT_LT(static_cast<uint32_t>(sample->Length), kMaxSampleFrames);
      EXPECT_GE(sample->LoopStart, 0);
      EXPECT_GE(sample->LoopLength, 0);
      // The sum is taken in 64 bits because a failed EXPECT_ does not stop the checks, and extreme
      // values could still overflow 32 bits here. A loop from 10 with length 20 needs at least 30
      // frames.
      EXPECT_LE(int64_t{sample->LoopStart} + sample->LoopLength, sample->Length);
      if (sample->LoopType == LoopForward || sample->LoopType == LoopPingPong) {
        EXPECT_GT(sample->LoopLength, 0);
      }
      // This holds for a Length of 0 as well: an empty sample still needs a data pointer.
      EXPECT_NE(sample->Data, nullptr);
    }
  }
}
