// The tempo as the length of a tick: 120000 / BPM output frames.
#include "player/song_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "player/song_model.h"

namespace {

TEST(SetTempo, FramesPerTickFromBpm) {
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 120000}, {1, 120000}, {32, 3750}, {125, 960}, {255, 470}, {1000, 120}};
  XmSong song{};
  for (auto [bpm, frames] : cases) {
    SetTempo(song, bpm);
    EXPECT_EQ(song.SamplesPerTick, frames) << bpm;
  }
}

}  // namespace
