// A song loaded from memory for the tools: what it tells of the module, the
// blocks it hands out (those of PlaySong, which play_song_test compares with
// them), the end of a song without looping, and a second load.
#include "player/control/loaded_song.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "player/load/load_refusal.h"
#include "player/output_format.h"
#include "xm_fixtures.h"

namespace {

Block NextBlockOf(LoadedSong& song) {
  const int16_t* block = song.NextBlock();
  return block != nullptr ? Block(block, block + kBlockSamples) : Block();
}

TEST(LoadedSong, TellsTitleAndChannelsOrWhyThePlayerWouldNotPlayIt) {
  xmwriter::Module module = BasicModule();
  module.Channels = 6;
  LoadedSong song = LoadModule(module);
  ASSERT_TRUE(song.Loaded());
  EXPECT_STREQ(song.Title(), "basic");
  EXPECT_EQ(song.Channels(), 6u);
  EXPECT_EQ(song.Refusal().Reason, LoadRefusalReason::None);

  module.Channels = 65;
  LoadedSong refused = LoadModule(module);
  EXPECT_FALSE(refused.Loaded());
  EXPECT_EQ(refused.Refusal().Reason, LoadRefusalReason::ChannelCount);
  EXPECT_EQ(refused.Refusal().Value, 65u);
  EXPECT_EQ(refused.NextBlock(), nullptr);
}

TEST(LoadedSong, WithoutAnyMemoryNothingLoads) {
  const std::vector<uint8_t> bytes = NoteEveryRowSong(4);
  LoadedSong song;
  EXPECT_FALSE(song.Load(bytes.data(), static_cast<int32_t>(bytes.size()), 0));
  EXPECT_EQ(song.Refusal().Reason, LoadRefusalReason::OutOfMemory);
  EXPECT_EQ(song.NextBlock(), nullptr);
}

// A song without looping ends where the row start of its last row finds no
// next row: for two rows of 5760 frames in block 5, so five blocks come out,
// then nothing from then on. Looping, the same song goes on.
TEST(LoadedSong, SongWithoutLoopingEndsAndStaysEnded) {
  const std::vector<uint8_t> bytes = NoteEveryRowSong(2);
  LoadedSong once = LoadBytes(bytes);
  once.SetNoLoop(true);
  int blocks = 0;
  while (once.NextBlock() != nullptr) ++blocks;
  EXPECT_EQ(blocks, 5);
  EXPECT_EQ(once.NextBlock(), nullptr);

  LoadedSong looping = LoadBytes(bytes);
  for (int i = 0; i < 40; ++i) ASSERT_NE(looping.NextBlock(), nullptr) << i;
}

// A second load replaces the first song and starts at the first block of the
// ring again, as PlaySong after a stop does.
TEST(LoadedSong, SecondLoadStartsTheNewSongFromItsFirstBlock) {
  const std::vector<uint8_t> first = NoteEveryRowSong(8, "First");
  const std::vector<uint8_t> second = NoteEveryRowSong(64, "Second");
  const std::vector<Block> expected = ReferenceBlocks(second, 20);
  LoadedSong song = LoadBytes(first);
  for (int i = 0; i < 21; ++i) song.NextBlock();

  ASSERT_TRUE(song.Load(second.data(), static_cast<int32_t>(second.size())));
  EXPECT_STREQ(song.Title(), "Second");
  for (const Block& block : expected) EXPECT_EQ(NextBlockOf(song), block);
}

TEST(LoadedSong, MovedSongPlaysOnWhereItWas) {
  const std::vector<uint8_t> bytes = NoteEveryRowSong(64);
  const std::vector<Block> expected = ReferenceBlocks(bytes, 6);
  LoadedSong song = LoadBytes(bytes);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(NextBlockOf(song), expected[i]);
  LoadedSong moved = std::move(song);
  for (int i = 3; i < 6; ++i) EXPECT_EQ(NextBlockOf(moved), expected[i]);
}

}  // namespace
