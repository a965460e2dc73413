// The demo tune is a module our own player accepts and plays well: it loads,
// is never silent for long, never clips, and after its last order goes on
// from its restart position rather than from the intro.
#include "demo_tune.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "player/control/loaded_song.h"
#include "player/output_format.h"
#include "player/song_model.h"

namespace {

TEST(DemoTune, LoadsPlaysWithoutClippingAndLoopsFromTheVerse) {
  const std::vector<std::uint8_t> bytes = DemoTuneBytes();
  LoadedSong song;
  ASSERT_TRUE(song.Load(bytes.data(), static_cast<std::int32_t>(bytes.size())));
  EXPECT_STREQ(song.Title(), "form demo tune");
  EXPECT_EQ(song.Channels(), 6u);

  // Three patterns of 64 rows at 5760 frames: 1080 blocks, then a little of
  // the second pass.
  int quiet_blocks_in_a_row = 0;
  int longest_quiet = 0;
  int peak = 0;
  bool looped_to_verse = false;
  for (int block = 0; block < 1200; ++block) {
    const std::int16_t* samples = song.NextBlock();
    ASSERT_NE(samples, nullptr);
    int block_peak = 0;
    for (std::uint32_t i = 0; i < kBlockSamples; ++i) {
      block_peak = std::max(block_peak, std::abs(static_cast<int>(samples[i])));
    }
    peak = std::max(peak, block_peak);
    quiet_blocks_in_a_row = block_peak < 300 ? quiet_blocks_in_a_row + 1 : 0;
    longest_quiet = std::max(longest_quiet, quiet_blocks_in_a_row);
    if (block > 1080 && song.Song().OrderPos == 1) looped_to_verse = true;
  }
  EXPECT_LT(peak, 32767);
  EXPECT_GT(peak, 8000);
  EXPECT_LT(longest_quiet, 4);
  EXPECT_TRUE(looped_to_verse);
}

}  // namespace
