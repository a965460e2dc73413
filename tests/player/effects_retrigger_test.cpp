// Restarting notes within a row: multi retrigger R with its volume
// operations, retrigger E9y, and the tremor T that gates the volume.
#include <gtest/gtest.h>

#include <vector>

#include "player/sequencer/effects/note_effects.h"
#include "sequencer_driver.h"

namespace {

using xmwriter::Cell;

TEST(Retrigger, VolumeOperations) {
  struct Case {
    uint8_t op;
    int32_t at20;
    int32_t atMinus5;  // only a volume-column slide earlier in the tick gets here
  };
  const Case cases[] = {
      {0, 20, -5},  {1, 19, -6},  {2, 18, -7},  {3, 16, -9},  {4, 12, -13}, {5, 4, -21},
      {6, 13, -3},  {7, 10, -3},  {8, 20, -5},  {9, 21, -4},  {10, 22, -3}, {11, 24, -1},
      {12, 28, 3},  {13, 36, 11}, {14, 30, -8}, {15, 40, -10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RetrigVolumeTable[c.op](20), c.at20) << "op " << int{c.op};
    EXPECT_EQ(RetrigVolumeTable[c.op](-5), c.atMinus5) << "op " << int{c.op};
  }
}

struct TickState {
  bool started;
  int32_t volume;
  bool operator==(const TickState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TickState& state) {
  return out << (state.started ? "start" : "-") << "/" << state.volume;
}

// Row 0 starts C-4 with instrument 1 at the given volume; row 1 holds the
// effect. Listed: whether the sample starts anew, and the volume, per tick.
TEST(Retrigger, TickByTick) {
  struct Case {
    const char* name;
    uint8_t volumeColumn;
    Cell row;
    std::vector<TickState> ticks;
  };
  const Case cases[] = {
      {"RA2 at 20", 0x24, {0, 0, 0, 0x1B, 0xA2},
       {{false, 20}, {false, 20}, {true, 22}, {false, 22}, {true, 24}, {false, 24}}},
      {"R62 at 64", 0x50, {0, 0, 0, 0x1B, 0x62},
       {{false, 64}, {false, 64}, {true, 42}, {false, 42}, {true, 28}, {false, 28}}},
      {"RE2 at 21", 0x25, {0, 0, 0, 0x1B, 0xE2},
       {{false, 21}, {false, 21}, {true, 31}, {false, 31}, {true, 46}, {false, 46}}},
      {"R03 keeps the volume", 0x24, {0, 0, 0, 0x1B, 0x03},
       {{false, 20}, {false, 20}, {false, 20}, {true, 20}, {false, 20}, {false, 20}}},
      {"R30: interval 0 never retriggers", 0x24, {0, 0, 0, 0x1B, 0x30},
       {{false, 20}, {false, 20}, {false, 20}, {false, 20}, {false, 20}, {false, 20}}},
      {"E93 starts again at tick 3 only", 0x24, {0, 0, 0, 0x0E, 0x93},
       {{false, 20}, {false, 20}, {false, 20}, {true, 20}, {false, 20}, {false, 20}}},
      {"E90 does nothing", 0x24, {0, 0, 0, 0x0E, 0x90},
       {{false, 20}, {false, 20}, {false, 20}, {false, 20}, {false, 20}, {false, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xmwriter::Module module = SequencerSong();
    module.SetCell(0, 0, 0, Cell{kC4, 1, c.volumeColumn, 0, 0});
    module.SetCell(0, 1, 0, c.row);
    SequencerDriver driver(module);
    ASSERT_TRUE(driver.Loaded());
    driver.PlayRow();
    std::vector<TickState> seen;
    for (int tick = 0; tick < 6; ++tick) {
      driver.Step();
      const MusicChannel& channel = driver.Channel(0);
      seen.push_back({(channel.UpdateFlags & FlagStart) != 0, channel.Volume});
    }
    EXPECT_EQ(seen, c.ticks);
  }
}

// Operation 0 changes nothing and passes nothing to the voice; operation 8
// changes nothing either but recomputes the voice volume.
TEST(Retrigger, OperationZeroLeavesTheVoiceVolumeAlone) {
  for (const uint8_t op : {uint8_t{0}, uint8_t{8}}) {
    SCOPED_TRACE(testing::Message() << "op " << int{op});
    xmwriter::Module module = SequencerSong();
    module.SetCell(0, 0, 0, Cell{kC4, 1, 0, 0x1B, static_cast<uint8_t>(op << 4 | 1)});
    SequencerDriver driver(module);
    ASSERT_TRUE(driver.Loaded());
    driver.Steps(2);
    EXPECT_NE(driver.Channel(0).UpdateFlags & FlagStart, 0);
    EXPECT_EQ((driver.Channel(0).UpdateFlags & FlagVolume) != 0, op == 8);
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
