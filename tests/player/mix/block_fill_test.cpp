// The block fill: tick timing across blocks, the natural advance through
// rows and orders, the end of a song, the clock, pause and the conversion
// of the mix into 16-bit samples.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "player/mix/block_fill.h"
#include "player/player_state.h"
#include "xm_fixtures.h"
#include "xm_writer.h"

namespace {

// An empty module: one pattern per entry of `rows`, played in `orders`.
xmwriter::Module EmptyModule(std::vector<uint16_t> rows, std::vector<uint8_t> orders,
                             uint16_t speed = 1, uint16_t bpm = 125) {
  xmwriter::Module module;
  // Channel c owns voices 2c and 2c + 1, so the voice test, which plays on channel 1, looks at
  // voices 2 and 3.
  module.Channels = 2;
  module.Speed = speed;
  module.Bpm = bpm;
  module.Orders = std::move(orders);
  // Pattern i gets rows[i] rows, so the entries of `orders` are indices into `rows`: {3, 2} played
  // as {0, 1} is a song of five rows.
  for (uint16_t r : rows) module.Patterns.emplace_back().Rows = r;
  return module;
}

LoadedSong Ready(const xmwriter::Module& module) {
  LoadedSong loaded = LoadModule(module);
  // EXPECT, because the ASSERT macros return void and cannot be used in a function that returns a
  // value. A failed load is recorded and the test runs on.
  EXPECT_TRUE(loaded.Loaded());
  return loaded;
}

// The expected tick length is 120000 / bpm, truncated: 255 BPM gives 470.59 and so 470 frames. The
// 1025 of 117 BPM is one frame longer than a block.
struct TickCase {
  uint16_t speed, bpm;
  uint32_t samplesPerTick;
};

TEST(BlockFillTicks, TicksStartAtTheirFrameInsideAndAcrossBlocks) {
  // Ticks start every SamplesPerTick frames whatever the block size; after b
  // blocks, ceil(b x 1024 / SamplesPerTick) ticks have started and the last
  // one carries its rest over into the next block.
  for (TickCase c : {TickCase{6, 125, 960}, TickCase{3, 255, 470}, TickCase{2, 32, 3750},
                     TickCase{1, 117, 1025}, TickCase{4, 240, 500}}) {
    LoadedSong loaded = Ready(EmptyModule({256}, {0}, c.speed, c.bpm));
    XmSong& song = loaded.Song();
    ASSERT_EQ(song.SamplesPerTick, c.samplesPerTick);
    for (uint32_t b = 1; b <= 12; ++b) {
      ASSERT_TRUE(FillBlock(loaded.Player()));
      uint32_t frames = b * kBlockFrames;
      // Division rounding up. At 960 frames per tick, block 1 has started (1024 + 959) / 960 = 2
      // ticks, and 2 x 960 - 1024 = 896 frames of the second are still to come.
      uint32_t started = (frames + c.samplesPerTick - 1) / c.samplesPerTick;
      SCOPED_TRACE(testing::Message() << "BPM " << c.bpm << ", block " << b);
      EXPECT_EQ(song.TickFramesLeft, started * c.samplesPerTick - frames);
      // Tick already counts the tick to come, while Row stays at the row of the last tick started.
      // With speed 6 and six ticks started, Tick is back at 0 but Row is still 0; the seventh tick
      // moves Row to 1.
      EXPECT_EQ(song.Tick, static_cast<int32_t>(started % c.speed));
      EXPECT_EQ(song.Row, static_cast<int32_t>((started - 1) / c.speed));
    }
  }
}

TEST(BlockFillTicks, ClockGains21MillisecondsPerUndividedBlock) {
  struct Case {
    uint32_t samplesPerTick;
    // At 48000 frames per second a whole block is 21.33 ms, counted as 21. Two stretches of 512
    // are 10.67 ms each and count 10 + 10 = 20; four of 256 count 4 x 5 = 20.
    uint32_t msPerBlock;  // each stretch drops its own remainder
  };
  for (Case c : {Case{1024, 21}, Case{512, 20}, Case{8192, 21}, Case{256, 20}}) {
    LoadedSong loaded = Ready(EmptyModule({256}, {0}, 31));
    // Set directly, since no whole BPM gives 1024: 117 gives 1025 and 118 gives 1016. Speed 31
    // keeps even the 16 ticks of the shortest case within row 0.
    loaded.Song().SamplesPerTick = c.samplesPerTick;
    for (uint32_t b = 1; b <= 4; ++b) {
      // Read before the fill, which moves WriteBlock on. The time belongs to the entry of the
      // block just filled, unlike the level, which goes into the next entry.
      uint32_t block = loaded.Player().WriteBlock;
      ASSERT_TRUE(FillBlock(loaded.Player()));
      EXPECT_EQ(loaded.Song().PlayTimeMs, b * c.msPerBlock) << c.samplesPerTick << " frames per tick";
      EXPECT_EQ(loaded.Player().LevelRing[block].TimeMs, b * c.msPerBlock);
    }
  }
}

// (OrderPos, Row) of each row played, one row per block.
using RowTrace = std::vector<std::pair<int32_t, int32_t>>;

// Needs a module of speed 1, or a row would take several blocks. `ended` is only ever set to true,
// so the caller must start it at false. The block that is refused adds nothing to the trace.
RowTrace PlayRows(LoadedSong& loaded, int rows, bool* ended = nullptr) {
  // One tick per row and one block per tick: every block plays one row.
  loaded.Song().SamplesPerTick = kBlockFrames;
  RowTrace trace;
  for (int i = 0; i < rows; ++i) {
    if (!FillBlock(loaded.Player())) {
      if (ended) *ended = true;
      break;
    }
    // The advance to the next row happens when its first tick starts, so after the fill the song
    // still points at the row just played.
    trace.emplace_back(loaded.Song().OrderPos, loaded.Song().Row);
  }
  return trace;
}

TEST(BlockFillAdvance, RowsThenOrdersThenTheRestartPosition) {
  xmwriter::Module module = EmptyModule({3, 2}, {0, 1});
  module.RestartPos = 1;
  LoadedSong loaded = Ready(module);
  EXPECT_EQ(PlayRows(loaded, 9),
            (RowTrace{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 0}, {1, 1}, {1, 0}, {1, 1}}));
}

TEST(BlockFillAdvance, RestartPositionPastTheSongRestartsAtOrderZero) {
  xmwriter::Module module = EmptyModule({3, 2}, {0, 1});
  // With two orders, 0 and 1, this is the first value out of range.
  module.RestartPos = 2;
  LoadedSong loaded = Ready(module);
  EXPECT_EQ(PlayRows(loaded, 7), (RowTrace{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {0, 0}, {0, 1}}));
}

TEST(BlockFillAdvance, OrdersMayRepeatAPattern) {
  LoadedSong loaded = Ready(EmptyModule({2}, {0, 0, 0}));
  // The pattern is the same each time, so only OrderPos tells its three passes apart.
  EXPECT_EQ(PlayRows(loaded, 7), (RowTrace{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {0, 0}}));
}

TEST(BlockFillAdvance, RowThatAsksForABreakSkipsTheNaturalAdvance) {
  xmwriter::Module module = EmptyModule({4, 4}, {0, 1});
  module.SetCell(0, 1, 1, {0, 0, 0, 0x0D, 0x02});  // break to row 2 of the next order
  LoadedSong loaded = Ready(module);
  // Row 2 is the first one played in order 1. If the natural advance ran as well as the break, the
  // trace would go on at row 3 instead.
  EXPECT_EQ(PlayRows(loaded, 5), (RowTrace{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {0, 0}}));
}

TEST(BlockFillAdvance, SongWithoutLoopEndsAtTickZeroOfItsLastRow) {
  LoadedSong loaded = Ready(EmptyModule({3, 2}, {0, 1}));
  loaded.Player().NoLoop = 1;
  bool ended = false;
  // The last row (order 1, row 1) is never finished into a block.
  EXPECT_EQ(PlayRows(loaded, 10, &ended), (RowTrace{{0, 0}, {0, 1}, {0, 2}, {1, 0}}));
  EXPECT_TRUE(ended);
  // The fifth fill returned false and did not move the ring on, so only the four finished blocks
  // count.
  EXPECT_EQ(loaded.Player().WriteBlock, 4u);
}

TEST(BlockFillAdvance, SpeedSetByARowCountsForThatRow) {
  // Speed 4, but row 0 sets speed 2: row 1 starts after 2 ticks.
  xmwriter::Module module = EmptyModule({8}, {0}, 4);
  module.SetCell(0, 0, 0, {0, 0, 0, 0x0F, 0x02});
  LoadedSong loaded = Ready(module);
  loaded.Song().SamplesPerTick = kBlockFrames;
  ASSERT_TRUE(FillBlock(loaded.Player()));
  EXPECT_EQ(loaded.Song().Tick, 1);
  ASSERT_TRUE(FillBlock(loaded.Player()));
  // Two ticks at speed 2 bring the count round to 0; had speed 4 stayed in force for row 0, Tick
  // would be 2 here.
  EXPECT_EQ(loaded.Song().Tick, 0);
  ASSERT_TRUE(FillBlock(loaded.Player()));
  EXPECT_EQ(loaded.Song().Row, 1);
}

TEST(BlockFillPause, PausedBlocksAreSilentAndTheSongStandsStill) {
  xmwriter::Module module = EmptyModule({64}, {0}, 6);
  xmwriter::Sample tone = xmwriter::Sample::Pcm8(std::vector<int16_t>(64, 100));
  // The loop keeps the short tone sounding for the whole test, so the level checks before and
  // after the pause can tell sound from silence.
  tone.LoopType = 1;
  tone.LoopLength = 64;
  module.Instruments.push_back(xmwriter::SingleSampleInstrument(tone));
  module.SetCell(0, 0, 0, {49, 1, 0, 0, 0});
  LoadedSong loaded = Ready(module);
  PlayerState& player = loaded.Player();
  for (int b = 0; b < 3; ++b) ASSERT_TRUE(FillBlock(player));
  // The level of the third block stands in entry 3, where WriteBlock now points.
  EXPECT_NE(player.LevelRing[player.WriteBlock].Level, 0u);

  // A copy of the struct only: its pointers still lead to the live voices and patterns, so just
  // its plain numbers are compared below.
  XmSong before = player.Song;
  // A marker in the entry of the block about to be filled; any time written during the pause would
  // replace it.
  player.LevelRing[3].TimeMs = 12345;
  player.Paused = 1;
  ASSERT_TRUE(FillBlock(player));
  // The ring moves on during a pause, with silence in place of the song.
  EXPECT_EQ(player.WriteBlock, 4u);
  for (uint32_t i = 0; i < kBlockSamples; ++i)
    ASSERT_EQ(player.OutputRing[3 * kBlockSamples + i], 0);
  EXPECT_EQ(player.LevelRing[4].Level, 0u);
  EXPECT_EQ(player.LevelRing[3].TimeMs, 12345u);  // no time is written while paused
  EXPECT_EQ(player.Song.Tick, before.Tick);
  EXPECT_EQ(player.Song.Row, before.Row);
  EXPECT_EQ(player.Song.TickFramesLeft, before.TickFramesLeft);
  EXPECT_EQ(player.Song.PlayTimeMs, before.PlayTimeMs);

  player.Paused = 0;
  ASSERT_TRUE(FillBlock(player));
  EXPECT_NE(player.LevelRing[player.WriteBlock].Level, 0u);
  EXPECT_GT(player.Song.PlayTimeMs, before.PlayTimeMs);
}

TEST(BlockFillVoices, NotesAlternateBetweenTheChannelsTwoVoices) {
  // Each new note moves the channel to the other voice of its pair; the
  // voice left behind ramps down to silence within the row and is taken
  // again by the note after.
  xmwriter::Module module = EmptyModule({8}, {0});
  xmwriter::Sample tone = xmwriter::Sample::Pcm8(std::vector<int16_t>(64, 100));
  tone.LoopType = 1;
  tone.LoopLength = 64;
  module.Instruments.push_back(xmwriter::SingleSampleInstrument(tone));
  for (uint32_t row = 0; row < 3; ++row) module.SetCell(0, row, 1, {49, 1, 0, 0, 0});
  LoadedSong loaded = Ready(module);
  loaded.Song().SamplesPerTick = kBlockFrames;
  MusicChannel& channel = loaded.Song().Channels[1];
  // The pair of channel 1. Row 0 finds its first voice idle and uses it in place; rows 1 and 2
  // then change sides, giving voices 0, 1, 0 of the pair.
  MixVoice* pair = &loaded.Song().Voices[2];
  for (int row = 0; row < 3; ++row) {
    ASSERT_TRUE(FillBlock(loaded.Player()));
    MixVoice& sounding = pair[row % 2];
    MixVoice& left = pair[(row + 1) % 2];
    EXPECT_EQ(channel.Voice, &sounding) << "row " << row;
    EXPECT_GT(sounding.CurrentLeft, 0) << "row " << row;
    // Before row 1 no voice has been left behind.
    if (row > 0) {
      EXPECT_NE(left.Sample, nullptr) << "row " << row;  // still playing, at gain 0
      EXPECT_EQ(left.CurrentLeft, 0) << "row " << row;
      EXPECT_EQ(left.CurrentRight, 0) << "row " << row;
    }
  }
}

TEST(BlockFillRing, WriteBlockWrapsAfterSixteenBlocks) {
  LoadedSong loaded = Ready(EmptyModule({64}, {0}, 6));
  for (uint32_t b = 1; b <= 17; ++b) {
    ASSERT_TRUE(FillBlock(loaded.Player()));
    EXPECT_EQ(loaded.Player().WriteBlock, b % kRingBlocks);
  }
}

// A fresh player whose mix buffer the test fills by hand.
std::unique_ptr<PlayerState> PlayerWithDivisor(int32_t divisor) {
  // make_unique zeroes the state, so MixBuffer is silent wherever a test does not write to it.
  auto player = std::make_unique<PlayerState>();
  player->VolumeDivisor = divisor;
  return player;
}

TEST(BlockConversion, RoundsHalvesToEvenClampsAndScales) {
  struct Case {
    float mix;
    int32_t divisor;
    int16_t sample;
  };
  // The mix is rounded and clamped first, then multiplied by 16 / divisor and truncated towards
  // zero. 40000 at divisor 32 gives 32767 / 2 = 16383, not 20000; 3 gives 1.5 and so 1; 32767 at
  // 79 gives 524272 / 79 = 6636.
  const Case cases[] = {
      {40000.0f, 16, 32767},     {-40000.0f, 16, -32768},   {40000.0f, 32, 16383},
      {-40000.0f, 32, -16384},   {0.5f, 16, 0},             {1.5f, 16, 2},
      {2.5f, 16, 2},             {-0.5f, 16, 0},            {-1.5f, 16, -2},
      {-2.5f, 16, -2},           {32767.5f, 16, 32767},     {-32768.5f, 16, -32768},
      {3.0f, 32, 1},             {-3.0f, 32, -1},           {32767.0f, 79, 6636},
      {32767.0f, 0x7FFFFFD0, 0}, {-32768.0f, 0x7FFFFFD0, 0}, {1234.4f, 16, 1234},
  };
  for (const Case& c : cases) {
    auto player = PlayerWithDivisor(c.divisor);
    player->WriteBlock = 5;
    std::fill(std::begin(player->MixBuffer), std::end(player->MixBuffer), c.mix);
    ConvertBlock(*player);
    const int16_t* block = player->OutputRing + 5 * kBlockSamples;
    EXPECT_EQ(block[0], c.sample) << c.mix << " / " << c.divisor;
    // The last of the 2048 interleaved samples, so a conversion that stops short of the block's
    // end is noticed.
    EXPECT_EQ(block[2047], c.sample) << c.mix << " / " << c.divisor;
    EXPECT_EQ(player->WriteBlock, 6u);
  }
}

TEST(BlockConversion, LevelGoesIntoTheEntryOfTheNextBlock) {
  auto player = PlayerWithDivisor(16);
  player->WriteBlock = 15;
  for (uint32_t i = 0; i < kBlockFrames; ++i) {
    // The signs alternate, so a plain mean would be 0; the level has to come from absolute values.
    player->MixBuffer[2 * i] = (i & 1) ? 1000.0f : -1000.0f;
    player->MixBuffer[2 * i + 1] = 500.0f;
  }
  ConvertBlock(*player);
  EXPECT_EQ(player->WriteBlock, 0u);
  // Left in the upper 16 bits and right in the lower: 0x03E8 is 1000 and 0x01F4 is 500. WriteBlock
  // wrapped from 15, so the next entry is 0.
  EXPECT_EQ(player->LevelRing[0].Level, 0x03E801F4u);
  EXPECT_EQ(player->LevelRing[15].Level, 0u);

  std::fill(std::begin(player->MixBuffer), std::end(player->MixBuffer), 0.0f);
  // A silent block after a loud one must give 0, so no sum may carry over from the block before.
  ConvertBlock(*player);
  EXPECT_EQ(player->LevelRing[1].Level, 0u);
}

TEST(BlockConversion, LevelIsTheMeanOfTheScaledSamplesTruncated) {
  auto player = PlayerWithDivisor(32);  // half volume
  player->MixBuffer[0] = 30000.0f;     // one loud left sample: 15000 / 1024
  player->MixBuffer[1] = 1023.0f;      // 511 / 1024 truncates to 0
  ConvertBlock(*player);
  // The mean is taken over all 1024 frames, silent ones included: 15000 / 1024 = 14.6 is cut to
  // 14.
  EXPECT_EQ(player->LevelRing[1].Level, (14u << 16) | 0u);
}

TEST(BlockConversion, UnsetVolumeDivisorPlaysAtFullVolume) {
  // Zero is what a fresh PlayerState holds. It must act like 16, the divisor that leaves samples
  // unscaled, and never be divided by.
  auto player = PlayerWithDivisor(0);
  player->MixBuffer[0] = 1000.0f;
  ConvertBlock(*player);
  EXPECT_EQ(player->OutputRing[0], 1000);
}

}  // namespace
