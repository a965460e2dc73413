// The block helpers of the channel and voice records touch exactly the
// fields they are meant to, and a fresh player state starts all zero with
// EmptySample ready.
#include "player/channel_records.h"
#include "player/player_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

TEST(ChannelRecords, ClearEnvelopeBlockClearsVolEnvTickToPanEnvDoneOnly) {
  MusicChannel channel;
  // Filling every byte with 0x11 makes each 32-bit field 0x11111111. A field that was cleared then
  // differs from one left alone, which a channel starting at zero could not show.
  std::memset(&channel, 0x11, sizeof channel);
  ClearEnvelopeBlock(channel);
  EXPECT_EQ(channel.VolEnvTick, 0);
  EXPECT_EQ(channel.PanEnvSlope, 0);
  EXPECT_EQ(channel.AutoVibPos, 0);
  EXPECT_EQ(channel.KeyOff, 0);
  EXPECT_EQ(channel.PanEnvDone, 0);
  EXPECT_EQ(channel.Panning, 0x11111111);
  EXPECT_EQ(channel.VolEnvValue16, 0x11111111);
}

// The source also gets values in fields outside the head, while the destination starts at zero. A
// copy reaching too far would therefore show up as 99, 12 or 1 in the last three checks.
TEST(ChannelRecords, CopyVoiceHeadCopiesTheTwelveHeadFieldsOnly) {
  MixVoice from{}, to{};
  from.FinalVolume = 200;
  from.StepWhole = 3;
  from.RampTargetLeft = 7;
  from.RampStepLeft = 0.5f;
  from.PositionFraction = 99;
  from.CurrentLeft = 12;
  from.Backward = 1;
  CopyVoiceHead(to, from);
  EXPECT_EQ(to.FinalVolume, 200);
  EXPECT_EQ(to.StepWhole, 3u);
  EXPECT_EQ(to.RampTargetLeft, 7);
  EXPECT_EQ(to.RampStepLeft, 0.5f);
  EXPECT_EQ(to.Sample, nullptr);
  EXPECT_EQ(to.PositionFraction, 0u);
  EXPECT_EQ(to.CurrentLeft, 0);
  EXPECT_EQ(to.Backward, 0);
}

TEST(PlayerState, FreshStateIsZeroWithEmptySampleReady) {
  auto player = std::make_unique<PlayerState>();
  EXPECT_FALSE(SongArenaExists(player->PlayerHeap));
  EXPECT_EQ(player->VolumeDivisor, 0);
  EXPECT_EQ(player->Song.ChannelCount, 0u);
  EXPECT_EQ(player->EmptySample.Length, 0);
  EXPECT_EQ(player->EmptySample.LoopLength, 0);
  // This has to stop the test, since the loop below reads through the pointer. Although Length is
  // 0, kGuardFrames frames must be readable and silent.
  ASSERT_NE(player->EmptySample.Data, nullptr);
  for (uint32_t i = 0; i < kGuardFrames; ++i) EXPECT_EQ(player->EmptySample.Data[i], 0);
  // Both states point at the same frames, so writing through one would change the other's
  // EmptySample too.
  EXPECT_EQ(ThePlayer.EmptySample.Data, player->EmptySample.Data);
}

}  // namespace
