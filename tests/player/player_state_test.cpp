// A fresh player state starts all zero with EmptySample ready, so a test
// (or a tool) can make one of its own.
#include "player/player_state.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(PlayerState, FreshStateIsZeroWithEmptySampleReady) {
  auto player = std::make_unique<PlayerState>();
  EXPECT_FALSE(SongArenaExists(player->PlayerHeap));
  EXPECT_EQ(player->VolumeDivisor, 0);
  EXPECT_EQ(player->Song.ChannelCount, 0u);
  EXPECT_EQ(player->EmptySample.Length, 0);
  EXPECT_EQ(player->EmptySample.LoopLength, 0);
  ASSERT_NE(player->EmptySample.Data, nullptr);
  for (uint32_t i = 0; i < kGuardFrames; ++i) EXPECT_EQ(player->EmptySample.Data[i], 0);
  EXPECT_EQ(ThePlayer.EmptySample.Data, player->EmptySample.Data);
}

}  // namespace
