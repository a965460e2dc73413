// The volume column: what each command does at the row start and on the
// later ticks of its row.
#include <gtest/gtest.h>

#include "sequencer_driver.h"

namespace {

using xmwriter::Cell;

// Each case: a note with instrument 1 (sample volume 40, panning 100) and
// the volume-column byte, at speed 6. "after row" is the state after the
// row's last tick.
TEST(VolumeColumn, AtTickZeroAndOnLaterTicks) {
  enum Field { Volume, Panning, VibratoSpeed, VibratoDepth };
  struct Case {
    uint8_t command;
    Field field;
    int32_t atTickZero;
    int32_t afterRow;
  };
  const Case cases[] = {
      {0x00, Volume, 40, 40},        {0x0F, Volume, 40, 40},
      {0x10, Volume, 0, 0},          {0x30, Volume, 32, 32},
      {0x50, Volume, 64, 64},        {0x51, Volume, 40, 40},
      {0x5F, Volume, 40, 40},        {0x65, Volume, 35, 10},  // -5 on each of 6 ticks
      {0x75, Volume, 45, 64},        // +5 per tick, held at 64 by the channel update
      {0x85, Volume, 35, 35},        {0x95, Volume, 45, 45},
      {0xA5, VibratoSpeed, 5, 5},    {0xB7, VibratoDepth, 7, 7},
      {0xC4, Panning, 64, 64},       {0xCF, Panning, 240, 240},
      {0xD3, Panning, 97, 82},       {0xE3, Panning, 103, 118},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume column 0x" << std::hex << int{c.command});
    xmwriter::Module module = SequencerSong();
    module.SetCell(0, 0, 0, Cell{kC4, 1, c.command, 0, 0});
    SequencerDriver driver(module);
    ASSERT_TRUE(driver.Loaded());
    MusicChannel& channel = driver.Channel(0);
    auto value = [&] {
      switch (c.field) {
        case Volume: return channel.Volume;
        case Panning: return channel.Panning;
        case VibratoSpeed: return int32_t{channel.Vibrato.Speed};
        case VibratoDepth: return int32_t{channel.Vibrato.Depth};
      }
      return 0;
    };
    driver.Step();
    EXPECT_EQ(value(), c.atTickZero);
    driver.Steps(5);
    EXPECT_EQ(value(), c.afterRow);
  }
}

}  // namespace
