// Effect memories: a zero parameter (or nibble) repeats the effect with the
// last non-zero value it was given.
#include <gtest/gtest.h>

#include "player/sequencer/effects/effect_numbers.h"
#include "sequencer_driver.h"

namespace {

using xmwriter::Cell;

// Row 0 starts C-4 with instrument 1 (volume 40, panning 100); row 1 carries
// the effect with its parameter, row 2 the same effect with the repeating
// parameter. Both rows must change the quantity by the same amount.
TEST(EffectMemory, ZeroParameterRepeatsTheLastOne) {
  struct Case {
    const char* name;
    uint8_t effect;
    uint8_t param;
    // For E and X the high nibble picks the sub-effect, so only the low nibble is zeroed there:
    // E12 is repeated as E10.
    uint8_t repeat;
    Quantity quantity;
    int32_t perRow;  // speed 6: five later ticks per row
    // Tone portamento needs a note to head for, so its case puts C-5 here; 0 means no note. Row 2
    // never has one, so 300 has to reuse the target as well as the speed.
    uint8_t noteOnRow1 = 0;
  };
  // 105 takes 5 * 4 = 20 off the period on five ticks, hence -100. R32 retriggers on ticks 2 and 4
  // only, at -4 each, hence -8. The fine slides act once per row: E12 gives 2 * 4 = 8, X12 just 2.
  const Case cases[] = {
      {"105 then 100", 0x01, 0x05, 0x00, Period, -100},
      {"205 then 200", 0x02, 0x05, 0x00, Period, +100},
      {"304 then 300", 0x03, 0x04, 0x00, Period, -80, kC5},
      {"502 then 500", 0x05, 0x02, 0x00, Volume, -10},
      {"602 then 600", 0x06, 0x02, 0x00, Volume, -10},
      {"A02 then A00", 0x0A, 0x02, 0x00, Volume, -10},
      {"A10 then A00", 0x0A, 0x10, 0x00, Volume, +5},
      {"H02 then H00", 0x11, 0x02, 0x00, GlobalVolume, -10},
      {"P03 then P00", 0x19, 0x03, 0x00, Panning, -15},
      {"P20 then P00", 0x19, 0x20, 0x00, Panning, +10},
      {"R32 then R00", 0x1B, 0x32, 0x00, Volume, -8},
      {"E12 then E10", 0x0E, 0x12, 0x10, Period, -8},
      {"E23 then E20", 0x0E, 0x23, 0x20, Period, +12},
      {"EA3 then EA0", 0x0E, 0xA3, 0xA0, Volume, +3},
      {"EB2 then EB0", 0x0E, 0xB2, 0xB0, Volume, -2},
      // EAy and EBy share one signed memory.
      {"EB2 then EA0", 0x0E, 0xB2, 0xA0, Volume, -2},
      {"EA3 then EB0", 0x0E, 0xA3, 0xB0, Volume, +3},
      {"X12 then X10", 0x21, 0x12, 0x10, Period, -2},
      {"X23 then X20", 0x21, 0x23, 0x20, Period, +3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xmwriter::Module module = SequencerSong();
    module.SetCell(0, 0, 0, Cell{kC4, 1, 0, 0, 0});
    module.SetCell(0, 1, 0, Cell{c.noteOnRow1, 0, 0, c.effect, c.param});
    module.SetCell(0, 2, 0, Cell{0, 0, 0, c.effect, c.repeat});
    SequencerDriver driver(module);
    ASSERT_TRUE(driver.Loaded());
    driver.PlayRow();
    // Row 0 carries no effect, so this is the level both differences build on.
    const int32_t before = Read(driver, c.quantity);
    driver.PlayRow();
    const int32_t afterFirst = Read(driver, c.quantity);
    driver.PlayRow();
    const int32_t afterRepeat = Read(driver, c.quantity);
    EXPECT_EQ(afterFirst - before, c.perRow);
    EXPECT_EQ(afterRepeat - afterFirst, c.perRow);
  }
}

// Here only a parameter of 00 recalls the memory. Another value replaces both nibbles, even when
// one of them is zero: after R32, R05 leaves operation 0 and interval 5, not 3 and 5.
TEST(EffectMemory, MultiRetriggerAndTremorKeepBothNibbles) {
  struct Case {
    const char* name;
    uint8_t effect;
    uint8_t param;
    uint8_t high;
    uint8_t low;
  };
  const Case cases[] = {
      {"R00 keeps both retrigger nibbles", EffectMultiRetrigger, 0x00, 0x3, 0x2},
      {"R30 sets interval 0", EffectMultiRetrigger, 0x30, 0x3, 0x0},
      {"R05 sets operation 0", EffectMultiRetrigger, 0x05, 0x0, 0x5},
      {"T00 keeps the tremor settings", EffectTremor, 0x00, 0x2, 0x1},
      {"T40 sets off time 0", EffectTremor, 0x40, 0x4, 0x0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xmwriter::Module module = SequencerSong();
    // The two nibbles of each starting value differ and are non-zero, so a nibble that is wrongly
    // kept, cleared or swapped shows up in the checks.
    module.SetCell(0, 0, 0, Cell{kC4, 1, 0, c.effect, c.effect == EffectMultiRetrigger ? uint8_t{0x32} : uint8_t{0x21}});
    module.SetCell(0, 1, 0, Cell{0, 0, 0, c.effect, c.param});
    SequencerDriver driver(module);
    ASSERT_TRUE(driver.Loaded());
    driver.PlayRow();
    // The settings must already be in place after the first tick of row 1.
    driver.Step();
    const MusicChannel& channel = driver.Channel(0);
    if (c.effect == EffectMultiRetrigger) {
      EXPECT_EQ(channel.Retrig.VolumeOp, c.high);
      EXPECT_EQ(channel.Retrig.Interval, c.low);
    } else {
      EXPECT_EQ(channel.Tremor.On, c.high);
      EXPECT_EQ(channel.Tremor.Off, c.low);
    }
  }
}

}  // namespace
