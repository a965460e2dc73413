// The demo tune is a module our own player accepts and plays well: it loads,
// is never silent for long, never clips, and after its last order goes on
// from its restart position rather than from the intro.
#include "demo_tune.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "player/mix/block_fill.h"
#include "player/load/memory_source.h"
#include "player/memory/player_alloc.h"
#include "player/player_state.h"
#include "player/load/song_loader.h"
#include "player/load/song_source.h"

namespace {

TEST(DemoTune, LoadsPlaysWithoutClippingAndLoopsFromTheVerse) {
  const std::vector<std::uint8_t> bytes = DemoTuneBytes();
  auto player = std::make_unique<PlayerState>();
  player->VolumeDivisor = static_cast<std::int32_t>(kFullVolumeDivisor);
  UseMemorySource(player->SongSource, bytes.data(), static_cast<std::int32_t>(bytes.size()));
  ASSERT_TRUE(CreateSongArena(player->PlayerHeap));
  ASSERT_NE(LoadSong(*player), 0);
  EXPECT_STREQ(player->SongTitle, "form demo tune");
  EXPECT_EQ(player->Song.ChannelCount, 6u);

  // Three patterns of 64 rows at 5760 frames: 1080 blocks, then a little of
  // the second pass.
  int quiet_blocks_in_a_row = 0;
  int longest_quiet = 0;
  int peak = 0;
  bool looped_to_verse = false;
  for (int block = 0; block < 1200; ++block) {
    const std::uint32_t slot = player->WriteBlock;
    ASSERT_TRUE(FillBlock(*player));
    const std::int16_t* samples = player->OutputRing + slot * kBlockSamples;
    int block_peak = 0;
    for (std::uint32_t i = 0; i < kBlockSamples; ++i) {
      block_peak = std::max(block_peak, std::abs(static_cast<int>(samples[i])));
    }
    peak = std::max(peak, block_peak);
    quiet_blocks_in_a_row = block_peak < 300 ? quiet_blocks_in_a_row + 1 : 0;
    longest_quiet = std::max(longest_quiet, quiet_blocks_in_a_row);
    if (block > 1080 && player->Song.OrderPos == 1) looped_to_verse = true;
  }
  EXPECT_LT(peak, 32767);
  EXPECT_GT(peak, 8000);
  EXPECT_LT(longest_quiet, 4);
  EXPECT_TRUE(looped_to_verse);
  DestroySongArena(player->PlayerHeap);
}

}  // namespace
