// Effects that act on the note itself: note cut, note delay, sample offset,
// envelope position, and restarting notes within a row with retrigger E9y
// and multi retrigger R and its volume operations.
#include <gtest/gtest.h>

#include <vector>

#include "player/sequencer/effects/note_effects.h"
#include "sequencer_driver.h"

namespace {

using xmwriter::Cell;

TEST(NoteCut, CutsAtItsTickOnly) {
  struct Case {
    uint8_t param;
    std::vector<int32_t> volumes;
  };
  const Case cases[] = {
      {0xC3, {40, 40, 40, 0, 0, 0}},
      {0xC0, {40, 40, 40, 40, 40, 40}},  // tick 0 is never a later tick
      {0xC6, {40, 40, 40, 40, 40, 40}},  // beyond the row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "E" << std::hex << int{c.param});
    xmwriter::Module module = SequencerSong();
    module.SetCell(0, 0, 0, Cell{kC4, 1, 0, 0x0E, c.param});
    SequencerDriver driver(module);
    ASSERT_TRUE(driver.Loaded());
    std::vector<int32_t> seen;
    for (int tick = 0; tick < 6; ++tick) {
      driver.Step();
      seen.push_back(driver.Channel(0).Volume);
    }
    EXPECT_EQ(seen, c.volumes);
  }
}

constexpr uint8_t kVoiceFlags = FlagVolume | FlagPanning | FlagStart;

// ED3 at speed 6 after a C-4 at volume 16: the C-5 starts at tick 3 with the
// sample's default volume although the row has no instrument number; the
// other ticks pass no volume or panning change to the voice.
TEST(NoteDelay, StartsTheNoteAtItsTick) {
  xmwriter::Module module = SequencerSong();
  module.SetCell(0, 0, 0, Cell{kC4, 1, 0x20, 0, 0});
  module.SetCell(0, 1, 0, Cell{kC5, 0, 0, 0x0E, 0xD3});
  SequencerDriver driver(module);
  ASSERT_TRUE(driver.Loaded());
  driver.PlayRow();
  MusicChannel& channel = driver.Channel(0);
  const MixVoice* voiceBefore = channel.Voice;
  const int32_t finalVolumeBefore = channel.Voice->FinalVolume;
  for (int tick = 0; tick < 6; ++tick) {
    SCOPED_TRACE(testing::Message() << "tick " << tick);
    driver.Step();
    if (tick == 3) {
      EXPECT_NE(channel.UpdateFlags & FlagStart, 0);
      EXPECT_EQ(channel.Period, LinearPeriod(60));
      EXPECT_EQ(channel.Volume, 40);
      EXPECT_NE(channel.Voice, voiceBefore);
      continue;
    }
    EXPECT_EQ(channel.UpdateFlags & kVoiceFlags, 0);
    if (tick < 3) {
      EXPECT_EQ(channel.Period, LinearPeriod(48));
      EXPECT_EQ(channel.Volume, 16);
      EXPECT_EQ(channel.Voice, voiceBefore);
      EXPECT_EQ(channel.Voice->FinalVolume, finalVolumeBefore);
    }
  }
}

TEST(NoteDelay, DelayedStartCases) {
  struct Case {
    const char* name;
    Cell row;
    bool releasedBefore;
    int32_t volume;        // at tick 2
    int32_t volEnvVolume;  // at tick 2
    bool starts;
  };
  const Case cases[] = {
      {"takes the volume column at its tick", {kC5, 0, 0x30, 0x0E, 0xD2}, false, 32, 64, true},
      {"with an instrument number", {kC5, 1, 0, 0x0E, 0xD2}, false, 40, 64, true},
      // A release without volume envelope stays silent through the delay.
      {"after a release", {kC5, 0, 0, 0x0E, 0xD2}, true, 40, 0, true},
      {"beyond the row never starts", {kC5, 0, 0, 0x0E, 0xD6}, false, 16, 64, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xmwriter::Module module = SequencerSong();
    module.SetCell(0, 0, 0, Cell{kC4, 1, 0x20, 0, 0});
    module.SetCell(0, 1, 0, c.releasedBefore ? Cell{kKeyOffNote, 0, 0, 0, 0} : Cell{});
    module.SetCell(0, 2, 0, c.row);
    SequencerDriver driver(module);
    ASSERT_TRUE(driver.Loaded());
    driver.PlayRows(2);
    bool started = false;
    for (int tick = 0; tick < 6; ++tick) {
      driver.Step();
      const MusicChannel& channel = driver.Channel(0);
      started = started || (channel.UpdateFlags & FlagStart) != 0;
      if (tick == 2) {
        EXPECT_EQ(channel.Volume, c.volume);
        EXPECT_EQ(channel.VolEnvVolume, c.volEnvVolume);
        EXPECT_EQ(channel.Envelopes.KeyOff, c.starts ? 0 : c.releasedBefore);
      }
    }
    EXPECT_EQ(started, c.starts);
    EXPECT_EQ(driver.Channel(0).Period, c.starts ? LinearPeriod(60) : LinearPeriod(48));
  }
}

// SequencerSong's sample loops from 0 to 600 of its 1000 frames, so the loop end
// is 600 even though frames follow it.
TEST(SampleOffset, StartsInsideTheLoopEndOrNotAtAll) {
  struct Case {
    const char* name;
    std::vector<Cell> rows;
    std::vector<uint32_t> positions;  // voice position after each row's tick 0
    std::vector<bool> starts;
  };
  const Case cases[] = {
      {"902 starts at frame 512", {{kC4, 1, 0, 0x09, 0x02}}, {512}, {true}},
      {"901 then 900 use 256 twice",
       {{kC4, 1, 0, 0x09, 0x01}, {kC4, 0, 0, 0x09, 0x00}},
       {256, 256},
       {true, true}},
      // 768 is past the loop end: no start, and the sounding voice goes back
      // to its first frame.
      {"903 is beyond the loop end",
       {{kC4, 1, 0, 0x09, 0x02}, {kC4, 0, 0, 0x09, 0x03}},
       {512, 0},
       {true, false}},
      // Without a note the offset waits for the next start, once.
      {"902 without a note waits for the next start",
       {{kC4, 1, 0, 0, 0}, {0, 0, 0, 0x09, 0x02}, {kC4, 0, 0, 0, 0}, {kC4, 0, 0, 0, 0}},
       {0, 0, 512, 0},
       {true, false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xmwriter::Module module = SequencerSong();
    for (uint32_t row = 0; row < c.rows.size(); ++row) module.SetCell(0, row, 0, c.rows[row]);
    SequencerDriver driver(module);
    ASSERT_TRUE(driver.Loaded());
    for (size_t row = 0; row < c.rows.size(); ++row) {
      SCOPED_TRACE(testing::Message() << "row " << row);
      driver.Step();
      const MusicChannel& channel = driver.Channel(0);
      EXPECT_EQ((channel.UpdateFlags & FlagStart) != 0, c.starts[row]);
      EXPECT_EQ(channel.Voice->Position, c.positions[row]);
      driver.Steps(5);
    }
  }
}

TEST(SampleOffset, MemoryHoldsFrames) {
  xmwriter::Module module = SequencerSong();
  module.SetCell(0, 0, 0, Cell{kC4, 1, 0, 0x09, 0x10});
  module.SetCell(0, 1, 0, Cell{kC4, 0, 0, 0x09, 0x00});
  SequencerDriver driver(module);
  ASSERT_TRUE(driver.Loaded());
  driver.PlayRows(2);
  EXPECT_EQ(driver.Channel(0).SampleOffset, 4096);
}

// Volume envelope (0, 64), (10, 32), (20, 0). Lxx on row 1 moves it there;
// the state on that tick and on the next.
TEST(EnvelopePosition, MovesTheVolumeEnvelope) {
  struct Case {
    const char* name;
    bool envelopeOn;
    uint8_t param;
    int32_t volumeAtTickZero;
    int32_t volumeAtTickOne;
    int32_t point;
    uint8_t done;
  };
  const Case cases[] = {
      {"L05 lands mid-segment", true, 5, 48, 44, 1, 0},
      {"L0C lands on the second segment", true, 12, 25, 22, 2, 0},
      {"L14 lands on the last point's tick", true, 20, 0, 0, 2, 0},
      {"L1E past the last point stops there", true, 30, 0, 0, 2, 1},
      {"L00 goes back to the start", true, 0, 64, 60, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xmwriter::Module module = SequencerSong();
    module.Instruments[0].Volume.Points = {{0, 64}, {10, 32}, {20, 0}};
    module.Instruments[0].Volume.Type = c.envelopeOn ? 1 : 0;
    module.SetCell(0, 0, 0, Cell{kC4, 1, 0, 0, 0});
    module.SetCell(0, 1, 0, Cell{0, 0, 0, 0x15, c.param});
    SequencerDriver driver(module);
    ASSERT_TRUE(driver.Loaded());
    driver.PlayRow();
    driver.Step();
    const MusicChannel& channel = driver.Channel(0);
    EXPECT_EQ(channel.VolEnvVolume, c.volumeAtTickZero);
    EXPECT_EQ(channel.Envelopes.Volume.Done, c.done);
    if (c.done == 0) {
      EXPECT_EQ(channel.Envelopes.Volume.Tick, c.param);
    }
    driver.Step();
    EXPECT_EQ(channel.VolEnvVolume, c.volumeAtTickOne);
    EXPECT_EQ(channel.Envelopes.Volume.Point, c.point);
  }
}

TEST(EnvelopePosition, WithoutVolumeEnvelopeDoesNothing) {
  xmwriter::Module module = SequencerSong();
  module.SetCell(0, 0, 0, Cell{kC4, 1, 0, 0, 0});
  module.SetCell(0, 1, 0, Cell{0, 0, 0, 0x15, 0x05});
  SequencerDriver driver(module);
  ASSERT_TRUE(driver.Loaded());
  driver.PlayRow();
  driver.Step();
  EXPECT_EQ(driver.Channel(0).VolEnvVolume, 64);
  EXPECT_EQ(driver.Channel(0).Envelopes.Volume.Tick, 0);
  EXPECT_EQ(driver.Channel(0).Envelopes.Volume.Point, 0);
}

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

}  // namespace
