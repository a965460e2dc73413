// The small entries: output volume, levels, time and title.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "player/control/player_entries.h"
#include "player/player_state.h"

namespace {

TEST(SongVolume, VolumeSetsTheOutputDivisor) {
  struct Case {
    int32_t volume, divisor;
  };
  // Each volume gets a fresh player, so no result can be left over from the case before. The
  // values cover both ends of the range and both sides outside it.
  for (Case c : {Case{64, 16}, Case{48, 32}, Case{1, 79}, Case{0, 0x7FFFFFD0}, Case{65, 16},
                 Case{-1, 16}, Case{1000, 16}, Case{INT32_MIN, 16}}) {
    auto player = std::make_unique<PlayerState>();
    SetSongVolume(*player, c.volume);
    EXPECT_EQ(player->VolumeDivisor, c.divisor) << "volume " << c.volume;
  }
}

TEST(SongVolume, PublicEntryWorksOnTheProgramsPlayer) {
  // ThePlayer is shared by the whole test program, so its divisor is put back afterwards.
  int32_t saved = ThePlayer.VolumeDivisor;
  SetSongVolume(40);
  EXPECT_EQ(ThePlayer.VolumeDivisor, 40);
  ThePlayer.VolumeDivisor = saved;
}

TEST(SongReadings, LevelsAndTimeComeFromTheEntryAtTheLevelIndex) {
  auto player = std::make_unique<PlayerState>();
  player->LevelRing[6].Level = 0x03E801F4;
  player->LevelRing[6].TimeMs = 4321;
  // A neighbouring entry with another value would expose a reading taken one place too far.
  player->LevelRing[7].Level = 1;
  player->LevelIndex = 6;
  EXPECT_EQ(GetSongLevels(*player), 0x03E801F4u);
  EXPECT_EQ(GetSongTime(*player), 4321u);
  // Entry 3 was never written, so the readings must fall to 0 and not repeat the last values.
  player->LevelIndex = 3;
  EXPECT_EQ(GetSongLevels(*player), 0u);
  EXPECT_EQ(GetSongTime(*player), 0u);
}

TEST(SongReadings, TitleIsThePlayersBuffer) {
  auto player = std::make_unique<PlayerState>();
  std::strcpy(player->SongTitle, "rhino sting");
  EXPECT_STREQ(GetSongTitle(*player), "rhino sting");
  // Comparing the pointers shows that the title is the player's own buffer and not a copy.
  EXPECT_EQ(GetSongTitle(*player), player->SongTitle);
  EXPECT_EQ(GetSongTitle(), ThePlayer.SongTitle);
}

}  // namespace
