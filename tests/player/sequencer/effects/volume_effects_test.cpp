// The volume effects: volume slides, set volume, global volume and its
// slide, and the tremor that gates the volume.
#include <gtest/gtest.h>

#include <vector>

#include "sequencer_driver.h"

namespace {

using xmwriter::Cell;

// Each case plays a setup row, then the row under test at speed 6, and lists
// the quantity after each of its six ticks.
TEST(VolumeEffects, TickByTick) {
  const TickByTickCase cases[] = {
      {"A05 at volume 12 stops at 0", 1, 0, {kC4, 1, 0x1C, 0, 0}, {0, 0, 0, 0x0A, 0x05}, 1, Volume,
       {12, 7, 2, 0, 0, 0}},
      {"A1F: the high nibble wins", 1, 0, {kC4, 1, 0x1C, 0, 0}, {0, 0, 0, 0x0A, 0x1F}, 1, Volume,
       {12, 13, 14, 15, 16, 17}},
      {"A20 stops at 64", 1, 0, {kC4, 1, 0x4E, 0, 0}, {0, 0, 0, 0x0A, 0x20}, 1, Volume,
       {62, 64, 64, 64, 64, 64}},
      {"H01 in two channels slides twice", 1, 0, {kC4, 1, 0, 0, 0}, {0, 0, 0, 0x11, 0x01}, 2,
       GlobalVolume, {64, 62, 60, 58, 56, 54}},
      {"H20 stops at 64", 1, 0, {0, 0, 0, 0x10, 0x3F}, {0, 0, 0, 0x11, 0x20}, 1, GlobalVolume,
       {63, 64, 64, 64, 64, 64}},
      {"C50 is held at 64", 1, 0, {kC4, 1, 0, 0, 0}, {0, 0, 0, 0x0C, 0x50}, 1, Volume,
       {64, 64, 64, 64, 64, 64}},
      {"C20 sets volume 32", 1, 0, {kC4, 1, 0, 0, 0}, {0, 0, 0, 0x0C, 0x20}, 1, Volume,
       {32, 32, 32, 32, 32, 32}},
  };
  for (const TickByTickCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlayTickByTick(c), c.ticks);
  }
}

// T21: three ticks sounding, two silent, over and over across rows; T00 on
// the next row keeps the settings and its row-start step keeps the count.
TEST(Tremor, SoundsThreeTicksAndMutesTwoAcrossRows) {
  xmwriter::Module module = SequencerSong();
  module.SetCell(0, 0, 0, Cell{kC4, 1, 0, 0x1D, 0x21});
  module.SetCell(0, 1, 0, Cell{0, 0, 0, 0x1D, 0x00});
  SequencerDriver driver(module);
  ASSERT_TRUE(driver.Loaded());
  std::vector<bool> muted;
  for (int tick = 0; tick < 12; ++tick) {
    driver.Step();
    const MusicChannel& channel = driver.Channel(0);
    muted.push_back(channel.VolumeOffset == -channel.Volume);
    EXPECT_NE(channel.UpdateFlags & FlagVolume, 0);
  }
  EXPECT_EQ(muted, (std::vector<bool>{false, false, false, true, true, false, false, false, true,
                                      true, false, false}));
  EXPECT_EQ(driver.Channel(0).Tremor.On, 2);
  EXPECT_EQ(driver.Channel(0).Tremor.Off, 1);
}

}  // namespace
