// How a note becomes a period: the linear table and Amiga periods, with the
// sample's relative note and finetune.
#include <gtest/gtest.h>

#include "player/sequencer/note_period.h"
#include "sequencer_driver.h"

namespace {

using xmwriter::Cell;

// Checks the period a note turns into, through the sequencer and by calling AmigaPeriod directly.
// The first test puts the tuning into the song's sample, plays one tick of a single cell and reads
// the channel; flag value 1 selects linear periods and 0 Amiga periods. The second passes real
// note and finetune straight in.
TEST(NotePeriod, OfTheRowsNote) {
  struct Case {
    const char* name;
    uint16_t flags;
    uint8_t note;
    int8_t relativeNote;
    int8_t fineTune;
    uint8_t realNote;
    int32_t period;
  };
  // The real note is the cell's note minus 1 plus the relative note. Linear periods are 7680 - 64
  // x real note - finetune / 2, the half truncated toward zero: finetune -3 gives 4608 + 1. Real
  // note -1 counts as -1 in the period, 7680 + 64, though the channel's byte holds 255.
  const Case cases[] = {
      {"linear C-4", 1, kC4, 0, 0, 48, 4608},
      {"linear finetune -1 truncates to 0", 1, kC4, 0, -1, 48, 4608},
      {"linear finetune -3", 1, kC4, 0, -3, 48, 4609},
      {"linear finetune 127", 1, kC4, 0, 127, 48, 4545},
      {"linear real note 0", 1, 1, 0, 0, 0, 7680},
      {"linear relative note", 1, kC4, 12, 0, 60, 3840},
      {"linear real note -1 stored as 255", 1, 1, -1, 0, 255, 7744},
      {"amiga C-4", 0, kC4, 0, 0, 48, 1712},
      {"amiga finetune 64", 0, kC4, 0, 64, 48, 1664},
      {"amiga finetune -64", 0, kC4, 0, -64, 48, 1763},
      {"amiga finetune -128 is the note below", 0, kC4, 0, -128, 48, 1814},
      {"amiga real note 0", 0, 1, 0, 0, 0, 27392},
      {"amiga real note 96", 0, 97 - 1, 1, 0, 96, 107},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xmwriter::Module module = SequencerSong();
    module.Flags = c.flags;
    module.Instruments[0].Samples[0].RelativeNote = c.relativeNote;
    module.Instruments[0].Samples[0].FineTune = c.fineTune;
    module.SetCell(0, 0, 0, Cell{c.note, 1, 0, 0, 0});
    SequencerDriver driver(module);
    ASSERT_TRUE(driver.Loaded());
    driver.Step();
    EXPECT_EQ(driver.Channel(0).RealNote, c.realNote);
    EXPECT_EQ(driver.Channel(0).Period, c.period);
    EXPECT_EQ(driver.Channel(0).NotePeriod, c.period);
  }
}

TEST(AmigaPeriod, SemitonesAndFineTune) {
  struct Case {
    int32_t realNote;
    int8_t fineTune;
    int32_t period;
  };
  // Finetune moves in a straight line towards the neighbouring semitone: 64 is half way from 1712
  // to 1616, giving 1664.
  const Case cases[] = {
      {48, 0, 1712}, {48, 64, 1664}, {48, -64, 1763}, {48, -128, 1814}, {47, 0, 1814},
      {49, 0, 1616}, {0, 0, 27392},  {96, 0, 107},    {-1, 0, 29021},
      // Exactly 13.375 x 4 = 53.5, which rounds to even.
      {108, 0, 54},
  };
  for (const Case& c : cases) {
    XmSample sample{};
    sample.FineTune = c.fineTune;
    EXPECT_EQ(AmigaPeriod(c.realNote, sample), c.period)
        << "real note " << c.realNote << ", finetune " << int{c.fineTune};
  }
}

}  // namespace
