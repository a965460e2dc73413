// Slides on the later ticks of a row: portamentos, tone portamento, volume,
// global volume and panning slides, and the fine slides of the row start.
#include <gtest/gtest.h>

#include <vector>

#include "sequencer_driver.h"

namespace {

using xmwriter::Cell;

// Each case plays a setup row, then the row under test at speed 6, and lists
// the quantity after each of its six ticks.
TEST(Slides, TickByTick) {
  struct Case {
    const char* name;
    uint16_t flags;
    int8_t relativeNote;
    Cell setup;
    Cell row;
    uint16_t channels;
    Quantity quantity;
    std::vector<int32_t> ticks;
  };
  const Case cases[] = {
      // Relative note 23 puts cell note 96 at real note 118 (period 128);
      // E17 then brings it down to 100.
      {"1FF at period 100 stops at 56", 1, 23, {96, 1, 0, 0x0E, 0x17}, {0, 0, 0, 0x01, 0xFF}, 1,
       Period, {100, 56, 56, 56, 56, 56}},
      {"2FF has no upper limit", 1, 0, {kC4, 1, 0, 0, 0}, {0, 0, 0, 0x02, 0xFF}, 1, Period,
       {4608, 5628, 6648, 7668, 8688, 9708}},
      {"tone portamento 1712 to 1616 at speed 8", 0, 0, {kC4, 1, 0, 0, 0},
       {kC4 + 1, 0, 0, 0x03, 0x08}, 1, Period, {1712, 1680, 1648, 1616, 1616, 1616}},
      {"tone portamento with speed 0 stays", 0, 0, {kC4, 1, 0, 0, 0}, {kC4 + 1, 0, 0, 0x03, 0x00},
       1, Period, {1712, 1712, 1712, 1712, 1712, 1712}},
      {"tone portamento down in pitch", 1, 0, {kC5, 1, 0, 0, 0}, {kC4, 0, 0, 0x03, 0x40}, 1,
       Period, {3840, 4096, 4352, 4608, 4608, 4608}},
      {"volume column tone portamento F2", 1, 0, {kC4, 1, 0, 0, 0}, {kC5, 0, 0xF2, 0, 0}, 1, Period,
       {4608, 4480, 4352, 4224, 4096, 3968}},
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
      {"P0F at panning 10 stops at 0", 1, 0, {kC4, 1, 0, 0x08, 10}, {0, 0, 0, 0x19, 0x0F}, 1,
       Panning, {10, 0, 0, 0, 0, 0}},
      {"PF0 at panning 250 stops at 255", 1, 0, {kC4, 1, 0, 0x08, 250}, {0, 0, 0, 0x19, 0xF0}, 1,
       Panning, {250, 255, 255, 255, 255, 255}},
      {"X11 lowers the period by 1 once", 1, 0, {kC4, 1, 0, 0, 0}, {0, 0, 0, 0x21, 0x11}, 1, Period,
       {4607, 4607, 4607, 4607, 4607, 4607}},
      {"E11 lowers the period by 4 once", 1, 0, {kC4, 1, 0, 0, 0}, {0, 0, 0, 0x0E, 0x11}, 1,
       Period, {4604, 4604, 4604, 4604, 4604, 4604}},
      {"111 lowers it by 4 on each later tick", 1, 0, {kC4, 1, 0, 0, 0}, {0, 0, 0, 0x01, 0x01}, 1,
       Period, {4608, 4604, 4600, 4596, 4592, 4588}},
      {"X with another sub-effect does nothing", 1, 0, {kC4, 1, 0, 0, 0}, {0, 0, 0, 0x21, 0x31}, 1,
       Period, {4608, 4608, 4608, 4608, 4608, 4608}},
      {"C50 is held at 64", 1, 0, {kC4, 1, 0, 0, 0}, {0, 0, 0, 0x0C, 0x50}, 1, Volume,
       {64, 64, 64, 64, 64, 64}},
      {"C20 sets volume 32", 1, 0, {kC4, 1, 0, 0, 0}, {0, 0, 0, 0x0C, 0x20}, 1, Volume,
       {32, 32, 32, 32, 32, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xmwriter::Module module = SequencerSong({.Channels = c.channels});
    module.Flags = c.flags;
    module.Instruments[0].Samples[0].RelativeNote = c.relativeNote;
    for (uint16_t channel = 0; channel < c.channels; ++channel) {
      module.SetCell(0, 0, channel, c.setup);
      module.SetCell(0, 1, channel, c.row);
    }
    SequencerDriver driver(module);
    ASSERT_TRUE(driver.Loaded());
    driver.PlayRow();
    std::vector<int32_t> seen;
    for (int tick = 0; tick < 6; ++tick) {
      driver.Step();
      seen.push_back(Read(driver, c.quantity));
    }
    EXPECT_EQ(seen, c.ticks);
  }
}

// 300 without a note heads for the last note given, which may be the one
// already playing; a later note then sets a new target.
TEST(Slides, TonePortamentoWithoutNoteKeepsTheLastTarget) {
  xmwriter::Module module = SequencerSong();
  module.SetCell(0, 0, 0, Cell{kC4, 1, 0, 0, 0});
  module.SetCell(0, 1, 0, Cell{kC5, 0, 0, 0x03, 0x20});
  module.SetCell(0, 2, 0, Cell{0, 0, 0, 0x03, 0x00});
  module.SetCell(0, 3, 0, Cell{0, 0, 0, 0x03, 0x00});
  SequencerDriver driver(module);
  ASSERT_TRUE(driver.Loaded());
  driver.PlayRows(2);
  EXPECT_EQ(driver.Channel(0).Period, 4608 - 5 * 128);
  driver.PlayRows(2);
  EXPECT_EQ(driver.Channel(0).Period, 3840);
  EXPECT_EQ(driver.Channel(0).TonePorta.Target, 3840);
}

}  // namespace
