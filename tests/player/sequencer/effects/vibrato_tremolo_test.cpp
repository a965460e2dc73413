// Vibrato and tremolo: the oscillator waveforms, how their offsets reach the
// channel tick by tick, and their controls.
#include <gtest/gtest.h>

#include <vector>

#include "player/sequencer/effects/vibrato_tremolo.h"
#include "sequencer_driver.h"

namespace {

using xmwriter::Cell;

TEST(Oscillator, Waveforms) {
  struct Case {
    uint8_t waveform;
    uint8_t position;
    int32_t value;
  };
  const Case cases[] = {
      // Sine.
      {0, 0, 0}, {0, 4, 49}, {0, 8, 90}, {0, 12, 117}, {0, 16, 127}, {0, 32, 0}, {0, 48, -127},
      {0, 40, -90},
      // Ramp down: +127 at the start, -127 at the end, through 0 mid-way.
      {1, 0, 127}, {1, 16, 62}, {1, 31, 2}, {1, 32, -2}, {1, 47, -62}, {1, 63, -127},
      // Square, and waveform 3 as a second square.
      {2, 0, 127}, {2, 31, 127}, {2, 32, -127}, {2, 63, -127}, {3, 0, 127}, {3, 32, -127},
      // Only the low two bits of a control nibble choose the waveform.
      {4, 16, 127}, {6, 40, -127},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OscillatorValue(c.waveform, c.position), c.value)
        << "waveform " << int{c.waveform} << " at " << int{c.position};
  }
}

TEST(Oscillator, RampDownFallsEvenlyAndIsSymmetric) {
  for (uint8_t position = 0; position < 64; ++position) {
    EXPECT_EQ(OscillatorValue(1, position), -OscillatorValue(1, 63 - position));
    if (position > 0) {
      EXPECT_LT(OscillatorValue(1, position), OscillatorValue(1, position - 1));
    }
  }
}

// Each case: row 0 starts C-4 with instrument 1 at speed 6; row 1 is the row
// under test, and the offset is listed after each of its ticks.
TEST(Oscillator, OffsetsTickByTick) {
  const TickByTickCase cases[] = {
      {"vibrato 448 from position 0", 1, 0, {kC4, 1, 0, 0, 0}, {0, 0, 0, 0x04, 0x48}, 1,
       PeriodOffset, {0, 6, 11, 14, 15, 14}},
      {"tremolo 78F", 1, 0, {kC4, 1, 0, 0, 0}, {0, 0, 0, 0x07, 0x8F}, 1, VolumeOffset,
       {0, 0, 42, 59, 42, 0}},
      // Effect 1 clears the offset that the volume-column vibrato has just set.
      {"volume-column vibrato loses to effect 1", 1, 0, {kC4, 1, 0xA8, 0, 0},
       {0, 0, 0xB8, 0x01, 0x01}, 1, PeriodOffset, {0, 0, 0, 0, 0, 0}},
      {"volume-column vibrato alone", 1, 0, {kC4, 1, 0xA8, 0, 0}, {0, 0, 0xB8, 0, 0}, 1,
       PeriodOffset, {0, 0, 11, 15, 11, 0}},
  };
  for (const TickByTickCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlayTickByTick(c), c.ticks);
  }
}

TEST(Oscillator, TremoloReachesTroughOfMinusSixty) {
  xmwriter::Module module = SequencerSong();
  module.SetCell(0, 0, 0, Cell{kC4, 1, 0, 0x07, 0x8F});
  module.SetCell(0, 1, 0, Cell{0, 0, 0, 0x07, 0x00});
  SequencerDriver driver(module);
  ASSERT_TRUE(driver.Loaded());
  driver.PlayRow();
  driver.Steps(3);  // positions 40, then 48: the trough
  EXPECT_EQ(driver.Channel(0).VolumeOffset, -60);
}

// E72 makes the tremolo square; the vibrato, set through the volume column,
// keeps its sine.
TEST(Oscillator, TremoloControlLeavesTheVibratoSine) {
  xmwriter::Module module = SequencerSong();
  module.SetCell(0, 0, 0, Cell{kC4, 1, 0xA4, 0x0E, 0x72});
  module.SetCell(0, 1, 0, Cell{0, 0, 0xB8, 0x07, 0x4F});
  SequencerDriver driver(module);
  ASSERT_TRUE(driver.Loaded());
  driver.PlayRow();
  EXPECT_EQ(driver.Channel(0).Tremolo.Control, 2);
  EXPECT_EQ(driver.Channel(0).Vibrato.Control, 0);
  driver.Step();
  std::vector<int32_t> tremolo, vibrato;
  for (int tick = 1; tick < 6; ++tick) {
    driver.Step();
    tremolo.push_back(driver.Channel(0).VolumeOffset);
    vibrato.push_back(driver.Channel(0).PeriodOffset);
  }
  // Square tremolo: 127 x 15 >> 5 at positions 0..16; sine vibrato.
  EXPECT_EQ(tremolo, (std::vector<int32_t>{59, 59, 59, 59, 59}));
  EXPECT_EQ(vibrato, (std::vector<int32_t>{0, 6, 11, 14, 15}));
}

// A new instrument number sends the oscillators back to position 0 unless
// their control nibble is 4 or more.
TEST(Oscillator, ControlFourOrMoreKeepsThePositionAtANewInstrument) {
  struct Case {
    uint8_t control;
    bool keeps;
  };
  for (const Case& c : {Case{0x00, false}, Case{0x02, false}, Case{0x04, true}, Case{0x06, true}}) {
    SCOPED_TRACE(testing::Message() << "vibrato control " << int{c.control});
    xmwriter::Module module = SequencerSong();
    module.SetCell(0, 0, 0, Cell{kC4, 1, 0, 0x0E, static_cast<uint8_t>(0x40 | c.control)});
    module.SetCell(0, 1, 0, Cell{0, 0, 0, 0x04, 0x41});  // 6 steps of 4 = 24
    module.SetCell(0, 2, 0, Cell{0, 1, 0, 0, 0});
    SequencerDriver driver(module);
    ASSERT_TRUE(driver.Loaded());
    driver.PlayRows(2);
    ASSERT_EQ(driver.Channel(0).Vibrato.Pos, 24);
    driver.Step();
    EXPECT_EQ(driver.Channel(0).Vibrato.Pos, c.keeps ? 24 : 0);
  }
}

}  // namespace
