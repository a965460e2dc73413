// Shared pieces of the player control tests: small modules built in code,
// the blocks a song should produce (rendered straight through FillBlock on a
// player of its own), and a fixture that puts the simulated platform in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "player/block_fill.h"
#include "player/memory_source.h"
#include "player/player_alloc.h"
#include "player/player_platform.h"
#include "player/player_state.h"
#include "player/play_song.h"
#include "player/song_loader.h"
#include "player/song_source.h"
#include "simulated_platform.h"
#include "xm_writer.h"

using Block = std::vector<std::int16_t>;

// One channel with a looped square wave; every row plays a new note, so no
// two blocks come out alike. At speed 6 and 125 BPM a row lasts 5760 frames
// (5.6 blocks), so a song of 2 rows ends within the first 16 blocks.
inline std::vector<std::uint8_t> TestSong(std::uint16_t rows, const std::string& name = "Test tune") {
  xmwriter::Module song;
  song.Name = name;
  song.Channels = 1;
  song.Orders = {0};
  song.Patterns.resize(1);
  song.Patterns[0].Rows = rows;
  std::vector<std::int16_t> square;
  for (int i = 0; i < 32; ++i) square.push_back(i < 16 ? 90 : -90);
  xmwriter::Sample sample = xmwriter::Sample::Pcm8(square);
  sample.LoopType = 1;
  sample.LoopLength = 32;
  song.Instruments.push_back(xmwriter::SingleSampleInstrument(sample));
  for (std::uint16_t row = 0; row < rows; ++row) {
    song.SetCell(0, row, 0, {static_cast<std::uint8_t>(49 + row % 12), 1, 0, 0, 0});
  }
  return xmwriter::WriteXm(song);
}

// The first count blocks the song produces, in order.
inline std::vector<Block> ReferenceBlocks(const std::vector<std::uint8_t>& module, int count) {
  auto player = std::make_unique<PlayerState>();
  player->VolumeDivisor = static_cast<std::int32_t>(kFullVolumeDivisor);
  UseMemorySource(player->SongSource, module.data(), static_cast<std::int32_t>(module.size()));
  std::vector<Block> blocks;
  if (!CreateSongArena(player->PlayerHeap) || LoadSong(*player) == 0) return blocks;
  for (int i = 0; i < count; ++i) {
    const std::uint32_t slot = player->WriteBlock;
    if (!FillBlock(*player)) break;
    const std::int16_t* start = player->OutputRing + slot * kBlockSamples;
    blocks.emplace_back(start, start + kBlockSamples);
  }
  DestroySongArena(player->PlayerHeap);
  return blocks;
}

// Ring slot s of a player as a block.
inline Block RingSlot(const PlayerState& player, std::uint32_t slot) {
  const std::int16_t* start = player.OutputRing + slot * kBlockSamples;
  return Block(start, start + kBlockSamples);
}

inline bool IsSilent(const Block& block) {
  for (std::int16_t sample : block) {
    if (sample != 0) return false;
  }
  return true;
}

// A fresh player on the simulated platform; whatever a test leaves playing
// is stopped before the platform goes.
class PlayerControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UsePlayerPlatform(&sim);
    // The device moves only when a test says so.
    sim.bytes_per_sleep = 0;
  }
  void TearDown() override {
    StopSong(*player);
    UsePlayerPlatform(nullptr);
  }

  int Play(const std::vector<std::uint8_t>& module, std::uint32_t flags = PLAY_MEMORY) {
    return PlaySong(*player, module.data(), module.size(), flags);
  }

  // Lets the device play blocks (at most 15) and the thread catch up with
  // them: one sleep to notice, one fill per sleep, one sleep to see it is
  // level again.
  void Advance(std::uint32_t blocks) {
    sim.PlayBlocks(blocks);
    sim.RunSleeps(blocks + 2);
  }

  // Nothing of a song is left: no thread, device, heap or open file.
  void ExpectFullyStopped() {
    EXPECT_EQ(player->AudioThreadHandle, nullptr);
    EXPECT_EQ(player->OutputDevice, nullptr);
    EXPECT_FALSE(SongArenaExists(player->PlayerHeap));
    EXPECT_EQ(player->WriteBlock, 0u);
    EXPECT_TRUE(sim.live_threads.empty());
    EXPECT_TRUE(sim.open_devices.empty());
    EXPECT_TRUE(sim.live_heaps.empty());
    EXPECT_TRUE(sim.open_files.empty());
    EXPECT_FALSE(sim.ThreadRunning());
  }

  SimulatedPlatform sim;
  std::unique_ptr<PlayerState> player = std::make_unique<PlayerState>();
};
