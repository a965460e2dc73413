// The fixture of the player control tests: a fresh player on the simulated
// platform. The modules they play and the blocks those should produce come
// from the shared XM fixtures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "player/control/play_song.h"
#include "player/memory/player_alloc.h"
#include "player/player_platform.h"
#include "player/player_state.h"
#include "simulated_platform.h"
#include "xm_fixtures.h"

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
