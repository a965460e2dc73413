// The pitch effects: portamento up and down, tone portamento, the fine and
// extra-fine portamentos, arpeggio and the finetune.
#include <gtest/gtest.h>

#include <vector>

#include "sequencer_driver.h"

namespace {

using xmwriter::Cell;

// Each case plays a setup row, then the row under test at speed 6, and lists
// the quantity after each of its six ticks.
TEST(PitchEffects, TickByTick) {
  const TickByTickCase cases[] = {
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
      {"X11 lowers the period by 1 once", 1, 0, {kC4, 1, 0, 0, 0}, {0, 0, 0, 0x21, 0x11}, 1, Period,
       {4607, 4607, 4607, 4607, 4607, 4607}},
      {"E11 lowers the period by 4 once", 1, 0, {kC4, 1, 0, 0, 0}, {0, 0, 0, 0x0E, 0x11}, 1,
       Period, {4604, 4604, 4604, 4604, 4604, 4604}},
      {"111 lowers it by 4 on each later tick", 1, 0, {kC4, 1, 0, 0, 0}, {0, 0, 0, 0x01, 0x01}, 1,
       Period, {4608, 4604, 4600, 4596, 4592, 4588}},
      {"X with another sub-effect does nothing", 1, 0, {kC4, 1, 0, 0, 0}, {0, 0, 0, 0x21, 0x31}, 1,
       Period, {4608, 4608, 4608, 4608, 4608, 4608}},
      {"arpeggio 037, linear", 1, 0, {kC4, 1, 0, 0, 0}, {0, 0, 0, 0x00, 0x37}, 1, PeriodOffset,
       {0, 192, 448, 0, 192, 448}},
      // Amiga: the offset is the period difference, 1440 - 1712 and 1143 - 1712.
      {"arpeggio 037, amiga", 0, 0, {kC4, 1, 0, 0, 0}, {0, 0, 0, 0x00, 0x37}, 1, PeriodOffset,
       {0, -272, -569, 0, -272, -569}},
  };
  for (const TickByTickCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlayTickByTick(c), c.ticks);
  }
}

// 300 without a note heads for the last note given, which may be the one
// already playing; a later note then sets a new target.
TEST(PitchEffects, TonePortamentoWithoutNoteKeepsTheLastTarget) {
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

// E54 changes the sample record: the note of its own row keeps its period,
// every later note of that sample on any channel is 2 linear units higher.
TEST(SetFineTune, ChangesTheSampleForLaterNotes) {
  xmwriter::Module module = SequencerSong({.Channels = 2});
  module.SetCell(0, 0, 0, Cell{kC4, 1, 0, 0x0E, 0x54});
  module.SetCell(0, 1, 1, Cell{kC4, 1, 0, 0, 0});
  SequencerDriver driver(module);
  ASSERT_TRUE(driver.Loaded());
  driver.Step();
  EXPECT_EQ(driver.Channel(0).Period, 4608);
  EXPECT_EQ(driver.Song().Instruments[0].Samples[0]->FineTune, 4);
  driver.PlayRow();
  driver.Step();
  EXPECT_EQ(driver.Channel(1).Period, 4606);
}

}  // namespace
