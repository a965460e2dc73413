// Effects that steer the song: position jump, pattern break, pattern loop,
// pattern delay, speed and tempo.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "sequencer_driver.h"

namespace {

using xmwriter::Cell;

// Eight orders playing patterns 0..7, 64 rows each, four channels.
xmwriter::Module EightOrderSong() {
  xmwriter::Module module = SequencerSong({.Channels = 4});
  module.Orders = {0, 1, 2, 3, 4, 5, 6, 7};
  // Order n plays pattern n, which lets the tests pass an order number to SetCell as the pattern.
  module.Patterns.resize(8);
  // A restart position other than 0 makes the cases that wrap to order 0 meaningful: going to the
  // restart position instead would give order 3.
  module.RestartPos = 3;
  return module;
}

struct Placed {
  uint32_t channel;
  Cell cell;
};

// Effects apply in channel order. D after B keeps the jump's order and changes only the row, while
// B after D sets the row back to 0, so B05 and D10 end at 5/10 or 5/0 depending on which comes
// last.
TEST(RowFlow, JumpsAndBreaksChooseTheNextOrderAndRow) {
  struct Case {
    const char* name;
    uint32_t order;  // where the effects sit, on row 0
    std::vector<Placed> effects;
    int32_t nextOrder;
    int32_t nextRow;
  };
  // The D parameter is read as high nibble * 10 + low nibble, without rejecting low nibbles above
  // 9: 0x32 is row 32 and 0x1F is 1 * 10 + 15 = 25.
  const Case cases[] = {
      {"B05 then D10", 0, {{0, {0, 0, 0, 0x0B, 0x05}}, {3, {0, 0, 0, 0x0D, 0x10}}}, 5, 10},
      {"D10 then B05", 0, {{0, {0, 0, 0, 0x0D, 0x10}}, {3, {0, 0, 0, 0x0B, 0x05}}}, 5, 0},
      {"D32 reads as decimal", 0, {{0, {0, 0, 0, 0x0D, 0x32}}}, 1, 32},
      {"D1F is row 25", 0, {{0, {0, 0, 0, 0x0D, 0x1F}}}, 1, 25},
      {"D in the last order goes to order 0", 7, {{1, {0, 0, 0, 0x0D, 0x00}}}, 0, 0},
      {"B beyond the song goes to order 0", 2, {{2, {0, 0, 0, 0x0B, 0x08}}}, 0, 0},
      {"later channel overrides an earlier jump", 0,
       {{0, {0, 0, 0, 0x0B, 0x02}}, {1, {0, 0, 0, 0x0B, 0x04}}}, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xmwriter::Module module = EightOrderSong();
    // Playback begins at order 0, so a case that sits elsewhere is reached by a jump from the
    // first row.
    if (c.order != 0) module.SetCell(0, 0, 0, Cell{0, 0, 0, 0x0B, static_cast<uint8_t>(c.order)});
    for (const Placed& placed : c.effects) module.SetCell(c.order, 0, placed.channel, placed.cell);
    SequencerDriver driver(module);
    ASSERT_TRUE(driver.Loaded());
    if (c.order != 0) driver.PlayRow();
    driver.Step();
    // Confirms that the row under test is the one playing before its outcome is judged.
    ASSERT_EQ(driver.Song().OrderPos, static_cast<int32_t>(c.order));
    driver.PlayRow();
    // Order and row are read once a tick of the following row has run, when the jump has taken
    // effect.
    driver.Step();
    EXPECT_EQ(driver.Song().OrderPos, c.nextOrder);
    EXPECT_EQ(driver.Song().Row, c.nextRow);
  }
}

// E60 on row 8 marks the loop start and E62 on row 15 goes back twice, so the eight rows are heard
// 1 + 2 = 3 times.
TEST(RowFlow, PatternLoopPlaysItsRowsThreeTimes) {
  xmwriter::Module module = SequencerSong({.Channels = 2, .Rows = 24});
  module.SetCell(0, 8, 1, Cell{0, 0, 0, 0x0E, 0x60});
  module.SetCell(0, 15, 1, Cell{0, 0, 0, 0x0E, 0x62});
  SequencerDriver driver(module);
  ASSERT_TRUE(driver.Loaded());
  driver.PlayRows(8);
  std::vector<int32_t> rows;
  // Three passes of eight rows plus row 16, which shows that the loop was left.
  for (int i = 0; i < 25; ++i) {
    driver.Step();
    rows.push_back(driver.Song().Row);
    // Finishes the row at speed 6; Row was read after its first tick, before the position could
    // move on.
    driver.Steps(5);
  }
  std::vector<int32_t> expected;
  for (int pass = 0; pass < 3; ++pass) {
    for (int32_t row = 8; row <= 15; ++row) expected.push_back(row);
  }
  expected.push_back(16);
  EXPECT_EQ(rows, expected);
  // The count is back at 0 when the loop ends, but the start row stays stored.
  EXPECT_EQ(driver.Channel(1).Loop.Count, 0);
  EXPECT_EQ(driver.Channel(1).Loop.Row, 8);
}

TEST(RowFlow, PatternDelayStretchesTheRowAndTheVibratoRunsOn) {
  xmwriter::Module module = SequencerSong({.Channels = 2});
  module.SetCell(0, 0, 0, Cell{kC4, 1, 0, 0x04, 0x48});
  module.SetCell(0, 0, 1, Cell{0, 0, 0, 0x0E, 0xE2});
  SequencerDriver driver(module);
  ASSERT_TRUE(driver.Loaded());
  driver.Step();
  // EE2 adds two rows' worth of ticks: 2 * 6 = 12, so the row lasts 6 + 12 = 18.
  EXPECT_EQ(driver.Song().PatternDelayTicks, 12);
  int ticks = 1;
  int vibratoSteps = 1;  // tick 0 runs one step
  uint8_t lastPos = driver.Channel(0).Vibrato.Pos;
  // Tick returns to 0 when the stretched row is over. The first tick was played above, which is
  // why both counters start at 1.
  while (driver.Song().Tick != 0) {
    driver.Step();
    ++ticks;
    // A step is seen as a change of position, which works because the vibrato speed in 0x48 is not
    // zero.
    if (driver.Channel(0).Vibrato.Pos != lastPos) ++vibratoSteps;
    lastPos = driver.Channel(0).Vibrato.Pos;
  }
  EXPECT_EQ(ticks, 18);
  EXPECT_EQ(vibratoSteps, 18);
  // The row's note was started once only.
  driver.Step();
  EXPECT_EQ(driver.Song().Row, 1);
}

// The delay counts in the speed in force when EEy runs; the last EEy of the
// row wins, EE0 included.
TEST(RowFlow, PatternDelayLengths) {
  struct Case {
    const char* name;
    Cell channel0;
    Cell channel1;
    int ticks;
  };
  // With F03 first, EE1 adds 3 ticks to a row of 3, giving 6. With EE1 first, the 6 delay ticks
  // are already fixed and the row itself shrinks to 3, giving 9.
  const Case cases[] = {
      {"EE1", {0, 0, 0, 0x0E, 0xE1}, {}, 12},
      {"EE2 then EE0", {0, 0, 0, 0x0E, 0xE2}, {0, 0, 0, 0x0E, 0xE0}, 6},
      {"EE1 then EE3", {0, 0, 0, 0x0E, 0xE1}, {0, 0, 0, 0x0E, 0xE3}, 24},
      {"F03 then EE1", {0, 0, 0, 0x0F, 0x03}, {0, 0, 0, 0x0E, 0xE1}, 6},
      {"EE1 then F03", {0, 0, 0, 0x0E, 0xE1}, {0, 0, 0, 0x0F, 0x03}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xmwriter::Module module = SequencerSong({.Channels = 2});
    module.SetCell(0, 0, 0, c.channel0);
    module.SetCell(0, 0, 1, c.channel1);
    SequencerDriver driver(module);
    ASSERT_TRUE(driver.Loaded());
    int ticks = 0;
    // Tick is 0 at the start of a row as well as after its end, so one Step must come before the
    // test.
    do {
      driver.Step();
      ++ticks;
    } while (driver.Song().Tick != 0);
    EXPECT_EQ(ticks, c.ticks);
  }
}

TEST(RowFlow, SpeedTempoAndGlobalVolume) {
  struct Case {
    const char* name;
    Cell cell;
    int32_t speed;
    uint32_t samplesPerTick;
    int32_t globalVolume;
  };
  // Parameters below 0x20 set the speed, those from 0x20 the tempo. The tick length fits 120000 /
  // tempo, rounded down: 120000 / 32 = 3750 and 120000 / 255 = 470.
  const Case cases[] = {
      {"F00 sets speed 0", {0, 0, 0, 0x0F, 0x00}, 0, 960, 48},
      {"F1F sets speed 31", {0, 0, 0, 0x0F, 0x1F}, 31, 960, 48},
      {"F20 sets tempo 32", {0, 0, 0, 0x0F, 0x20}, 6, 3750, 48},
      {"FFF sets tempo 255", {0, 0, 0, 0x0F, 0xFF}, 6, 470, 48},
      {"G20 sets global volume 32", {0, 0, 0, 0x10, 0x20}, 6, 960, 32},
      {"G80 is cut to 64", {0, 0, 0, 0x10, 0x80}, 6, 960, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xmwriter::Module module = SequencerSong();
    // A value that differs from both 32 and 64 shows whether a case changed the global volume or
    // left it alone.
    module.SetCell(0, 0, 0, Cell{0, 0, 0, 0x10, 0x30});  // global volume 48
    module.SetCell(0, 1, 0, c.cell);
    SequencerDriver driver(module);
    ASSERT_TRUE(driver.Loaded());
    driver.PlayRow();
    driver.Step();
    EXPECT_EQ(driver.Song().Speed, c.speed);
    EXPECT_EQ(driver.Song().SamplesPerTick, c.samplesPerTick);
    EXPECT_EQ(driver.Song().GlobalVolume, c.globalVolume);
  }
}

// With speed 0 no later ticks exist, so each Step moves on to a new row and Tick stays at 0.
TEST(RowFlow, SpeedZeroMakesEveryTickARowStart) {
  xmwriter::Module module = SequencerSong();
  module.SetCell(0, 0, 0, Cell{0, 0, 0, 0x0F, 0x00});
  SequencerDriver driver(module);
  ASSERT_TRUE(driver.Loaded());
  for (int32_t row = 0; row < 4; ++row) {
    driver.Step();
    EXPECT_EQ(driver.Song().Row, row);
    EXPECT_EQ(driver.Song().Tick, 0);
  }
}

}  // namespace
