// The audio thread: how it follows the device, fills the ring in order,
// moves the level index, stops on request, keeps still while paused, and
// takes the player down itself at the end of a song played without looping.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "control_fixture.h"
#include "player/control/player_entries.h"

namespace {

using AudioThreadTest = PlayerControlTest;

TEST_F(AudioThreadTest, FillsOneBlockPerSleepUntilLevelWithTheDevice) {
  const auto module = NoteEveryRowSong(64);
  const auto expected = ReferenceBlocks(module, 19);
  ASSERT_EQ(Play(module), 1);
  sim.PlayBlocks(3);
  // The first sleep only notices that the device has moved on.
  sim.RunSleeps(1);
  EXPECT_EQ(player->WriteBlock, 0u);
  for (std::uint32_t fill = 0; fill < 3; ++fill) {
    sim.RunSleeps(1);
    EXPECT_EQ(player->WriteBlock, fill + 1);
    // While it keeps pace the level index follows the block just filled.
    EXPECT_EQ(player->LevelIndex, fill + 1);
    EXPECT_EQ(RingSlot(*player, fill), expected[16 + fill]);
  }
  // Level again: further sleeps fill nothing.
  sim.RunSleeps(5);
  EXPECT_EQ(player->WriteBlock, 3u);
  EXPECT_EQ(RingSlot(*player, 3), expected[3]);
}

TEST_F(AudioThreadTest, RealTimeDeviceKeepsTheRingInOrder) {
  // At real time the device plays 960 bytes per 5 ms sleep; the thread stays
  // ahead and every slot always holds the newest block meant for it.
  const auto module = NoteEveryRowSong(64);
  const auto expected = ReferenceBlocks(module, 400);
  ASSERT_EQ(expected.size(), 400u);
  sim.bytes_per_sleep = 960;
  ASSERT_EQ(Play(module), 1);
  std::uint32_t filled = 16;
  std::uint32_t last_write = 0;
  for (int sleep = 0; sleep < 1500; ++sleep) {
    sim.RunSleeps(1);
    if (player->WriteBlock != last_write) {
      ASSERT_EQ(player->WriteBlock, (last_write + 1) % 16);
      ASSERT_EQ(RingSlot(*player, last_write), expected[filled]) << filled;
      last_write = player->WriteBlock;
      ++filled;
    }
    // Never a block behind the one the device plays.
    const std::uint32_t playing = sim.PlayedBytes(nullptr) / 4096;
    ASSERT_GE(filled + 1, playing) << sleep;
  }
  EXPECT_GT(filled, 16u + 300u);
  // The time the getters show is that of the block at the level index.
  EXPECT_EQ(GetSongTime(*player), player->LevelRing[player->LevelIndex].TimeMs);
}

TEST_F(AudioThreadTest, StopRequestEndsTheThreadAfterItsSleep) {
  ASSERT_EQ(Play(NoteEveryRowSong(64)), 1);
  sim.PlayBlocks(5);
  sim.RunSleeps(2);
  ASSERT_EQ(player->WriteBlock, 1u);
  const long sleeps = sim.ThreadSleeps();
  player->StopRequest = 1;
  sim.RunSleeps(1);
  EXPECT_FALSE(sim.ThreadRunning());
  EXPECT_EQ(sim.ThreadSleeps(), sleeps);
  EXPECT_EQ(player->WriteBlock, 1u);
  // The stop still releases everything.
  StopSong(*player);
  ExpectFullyStopped();
}

TEST_F(AudioThreadTest, PauseFreezesSongTimeAndLevelsAndResumeGoesOn) {
  const auto module = NoteEveryRowSong(64);
  const auto expected = ReferenceBlocks(module, 40);
  ASSERT_EQ(Play(module), 1);
  Advance(4);  // blocks 16..19 into slots 0..3
  const std::uint32_t time = GetSongTime(*player);
  const std::uint32_t levels = GetSongLevels(*player);
  const std::uint32_t index = player->LevelIndex;
  const XmSong song = player->Song;
  ASSERT_NE(time, 0u);
  ASSERT_NE(levels, 0u);

  PauseSong(*player);
  Advance(6);  // slots 4..9 come out silent
  for (std::uint32_t slot = 4; slot < 10; ++slot) EXPECT_TRUE(IsSilent(RingSlot(*player, slot)));
  EXPECT_EQ(player->LevelIndex, index);
  EXPECT_EQ(GetSongTime(*player), time);
  EXPECT_EQ(GetSongLevels(*player), levels);
  EXPECT_EQ(player->Song.PlayTimeMs, song.PlayTimeMs);
  EXPECT_EQ(player->Song.Row, song.Row);
  EXPECT_EQ(player->Song.Tick, song.Tick);
  EXPECT_EQ(player->Song.OrderPos, song.OrderPos);
  EXPECT_EQ(player->Song.TickFramesLeft, song.TickFramesLeft);

  ResumeSong(*player);
  Advance(3);  // the song goes on where it stood: blocks 20..22
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(RingSlot(*player, 10 + i), expected[20 + i]);
  EXPECT_EQ(player->LevelIndex, (index + 3) % 16);
  EXPECT_GT(GetSongTime(*player), time);
}

TEST_F(AudioThreadTest, StartedPausedGivesSilenceUntilResumed) {
  const auto module = NoteEveryRowSong(64);
  const auto expected = ReferenceBlocks(module, 2);
  ASSERT_EQ(Play(module, PLAY_MEMORY | PLAY_PAUSED), 1);
  for (std::uint32_t slot = 0; slot < 16; ++slot) EXPECT_TRUE(IsSilent(RingSlot(*player, slot)));
  EXPECT_EQ(GetSongTime(*player), 0u);
  ResumeSong(*player);
  Advance(2);
  EXPECT_EQ(RingSlot(*player, 0), expected[0]);
  EXPECT_EQ(RingSlot(*player, 1), expected[1]);
}

// 8 rows of 5760 frames: the end is noticed on tick 0 of row 7, frame
// 40320, inside block 39.
TEST_F(AudioThreadTest, SongWithoutLoopTearsDownOnTheAudioThread) {
  ASSERT_EQ(Play(NoteEveryRowSong(8, "Short"), PLAY_MEMORY | PLAY_NOLOOP), 1);
  // Blocks 16..38 fill normally.
  for (int round = 0; round < 2; ++round) Advance(10);
  Advance(3);
  ASSERT_TRUE(sim.ThreadRunning());
  ASSERT_EQ(player->WriteBlock, 7u);
  sim.events.clear();
  sim.PlayBlocks(5);
  sim.RunSleeps(3);  // notices, then the block that ends the song
  // The thread released its own handle without waiting for itself, closed
  // the device so the queued blocks are not heard, and destroyed the song.
  EXPECT_EQ(sim.events, (std::vector<std::string>{"close thread", "close device", "destroy heap"}));
  EXPECT_NE(player->StopRequest, 0u);
  EXPECT_STREQ(GetSongTitle(*player), "");
  EXPECT_EQ(GetSongTime(*player), 0u);
  ExpectFullyStopped();
  // A stop and a new song afterwards find nothing left of it.
  sim.events.clear();
  StopSong(*player);
  EXPECT_TRUE(sim.events.empty());
  ASSERT_EQ(Play(NoteEveryRowSong(64)), 1);
  Advance(2);
  EXPECT_EQ(player->WriteBlock, 2u);
}

TEST_F(AudioThreadTest, SongWithoutLoopEndingInThePreFillNeverStarts) {
  // 2 rows: the end falls at frame 5760, in the sixth block.
  EXPECT_EQ(Play(NoteEveryRowSong(2), PLAY_MEMORY | PLAY_NOLOOP), 0);
  EXPECT_EQ(sim.events, (std::vector<std::string>{"open device", "create heap", "prepare ring",
                                                  "close device", "destroy heap",
                                                  "start device"}));
  ExpectFullyStopped();
  // Looping, the same song plays.
  EXPECT_EQ(Play(NoteEveryRowSong(2)), 1);
}

TEST_F(AudioThreadTest, SongWithLoopGoesOnPastItsEnd) {
  const auto module = NoteEveryRowSong(8);
  const auto expected = ReferenceBlocks(module, 60);
  ASSERT_EQ(expected.size(), 60u);
  ASSERT_EQ(Play(module), 1);
  for (int round = 0; round < 4; ++round) Advance(11);
  EXPECT_TRUE(sim.ThreadRunning());
  // 16 + 44 blocks: the ring holds blocks 44..59, the song's second pass.
  EXPECT_EQ(player->WriteBlock, 60u % 16);
  for (std::uint32_t n = 44; n < 60; ++n) EXPECT_EQ(RingSlot(*player, n % 16), expected[n]) << n;
}

}  // namespace
