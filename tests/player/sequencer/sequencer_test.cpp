// The row start: how a cell's note, instrument and release reach the
// channel, and what a row past the pattern's end or a note without a sample
// plays.
#include <gtest/gtest.h>

#include "player/sequencer/sequencer.h"
#include "sequencer_driver.h"

namespace {

using xmwriter::Cell;

// A second instrument whose sample for the C-4 region differs from the rest:
// notes 0..47 map to sample 0 (volume 50, panning 30), 48 and up to sample 1
// (volume 20, panning 200).
xmwriter::Instrument SplitInstrument() {
  xmwriter::Instrument instrument;
  xmwriter::Sample low = SequencerSample();
  low.Volume = 50;
  low.Panning = 30;
  xmwriter::Sample high = SequencerSample();
  high.Volume = 20;
  high.Panning = 200;
  instrument.Samples = {low, high};
  for (size_t note = 48; note < instrument.SampleMap.size(); ++note) instrument.SampleMap[note] = 1;
  return instrument;
}

TEST(RowProcessing, InstrumentWithoutNoteResetsFromTheOldNotesSampleAndStartsNothing) {
  xmwriter::Module module = SequencerSong();
  module.Instruments.push_back(SplitInstrument());
  module.SetCell(0, 0, 0, Cell{kC4, 1, 0x18, 0, 0});  // volume 8
  module.SetCell(0, 1, 0, Cell{0, 2, 0, 0, 0});
  SequencerDriver driver(module);
  ASSERT_TRUE(driver.Loaded());
  driver.PlayRow();
  MusicChannel& channel = driver.Channel(0);
  EXPECT_EQ(channel.Volume, 8);

  driver.Step();
  EXPECT_EQ(channel.Instrument, 1);
  EXPECT_EQ(channel.Note, 48);
  // C-4 (note 48) selects sample 1 of the new instrument.
  EXPECT_EQ(channel.Volume, 20);
  EXPECT_EQ(channel.Panning, 200);
  EXPECT_EQ(channel.VolEnvVolume, 64);
  EXPECT_EQ(channel.FadeOut, 65536);
  EXPECT_EQ(channel.Period, LinearPeriod(48));
  EXPECT_EQ(channel.UpdateFlags & FlagStart, 0);
}

TEST(RowProcessing, NoteWithoutInstrumentAfterReleaseStaysReleased) {
  struct Case {
    const char* name;
    bool volumeEnvelope;
  };
  for (const Case& c : {Case{"no envelope", false}, Case{"envelope", true}}) {
    SCOPED_TRACE(c.name);
    xmwriter::Module module = SequencerSong();
    if (c.volumeEnvelope) {
      module.Instruments[0].Volume.Points = {{0, 64}, {200, 64}};
      module.Instruments[0].Volume.Type = 1;
      module.Instruments[0].FadeOut = 512;  // 1024 per tick
    }
    module.SetCell(0, 0, 0, Cell{kC4, 1, 0, 0, 0});
    module.SetCell(0, 1, 0, Cell{kKeyOffNote, 0, 0, 0, 0});
    module.SetCell(0, 2, 0, Cell{kC5, 0, 0, 0, 0});
    SequencerDriver driver(module);
    ASSERT_TRUE(driver.Loaded());
    driver.PlayRows(2);
    MusicChannel& channel = driver.Channel(0);
    const int32_t fadeBefore = channel.FadeOut;

    driver.Step();
    EXPECT_NE(channel.UpdateFlags & FlagStart, 0);
    EXPECT_EQ(channel.Period, LinearPeriod(60));
    EXPECT_EQ(channel.Envelopes.KeyOff, 1);
    if (c.volumeEnvelope) {
      EXPECT_EQ(channel.VolEnvVolume, 64);
      EXPECT_EQ(channel.FadeOut, fadeBefore - 1024);
    } else {
      EXPECT_EQ(channel.VolEnvVolume, 0);
    }
  }
}

// An instrument number sets the envelopes, the auto-vibrato and the release
// back to their start; the row start's envelope step then takes the first
// step of the new run.
TEST(RowProcessing, InstrumentNumberRestartsEnvelopesAutoVibratoAndRelease) {
  xmwriter::Module module = SequencerSong();
  xmwriter::Instrument& instrument = module.Instruments[0];
  instrument.Volume.Points = {{0, 64}, {4, 0}, {8, 64}, {100, 32}};
  instrument.Volume.Type = 1;
  instrument.VibratoSweep = 10;
  instrument.VibratoDepth = 4;
  instrument.VibratoRate = 5;
  module.SetCell(0, 0, 0, Cell{kC4, 1, 0, 0, 0});
  module.SetCell(0, 1, 0, Cell{kKeyOffNote, 0, 0, 0, 0});
  module.SetCell(0, 2, 0, Cell{0, 1, 0, 0, 0});
  SequencerDriver driver(module);
  ASSERT_TRUE(driver.Loaded());
  driver.PlayRows(2);
  const MusicChannel& channel = driver.Channel(0);
  ASSERT_EQ(channel.Envelopes.KeyOff, 1);
  ASSERT_EQ(channel.Envelopes.Volume.Tick, 12);
  ASSERT_EQ(channel.Envelopes.AutoVibSweep, 10);

  driver.Step();
  EXPECT_EQ(channel.Envelopes.KeyOff, 0);
  EXPECT_EQ(channel.Envelopes.Volume.Tick, 1);
  EXPECT_EQ(channel.Envelopes.Volume.Point, 1);
  EXPECT_EQ(channel.Envelopes.Volume.Done, 0);
  EXPECT_EQ(channel.VolEnvVolume, 64);
  EXPECT_EQ(channel.Envelopes.AutoVibSweep, 1);
  EXPECT_EQ(channel.Envelopes.AutoVibPos, 5);
}

TEST(RowProcessing, TonePortamentoNoteOnlySetsTheTarget) {
  // Instrument 1's sample is an octave up (relative note 12); the note's
  // target is worked out with it, not with instrument 2's sample.
  struct Case {
    const char* name;
    Cell cell;
    uint8_t portaSpeed;
  };
  const Case cases[] = {
      {"effect 3", Cell{kC4, 2, 0, 0x03, 0x10}, 0x10},
      {"effect 5", Cell{kC4, 2, 0, 0x05, 0x00}, 0x00},
      {"volume column F3", Cell{kC4, 2, 0xF3, 0, 0}, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xmwriter::Module module = SequencerSong();
    module.Instruments[0].Samples[0].RelativeNote = 12;
    module.Instruments.push_back(SplitInstrument());
    module.SetCell(0, 0, 0, Cell{kC4 - 12, 1, 0x18, 0, 0});  // real note 48, volume 8
    module.SetCell(0, 1, 0, c.cell);
    SequencerDriver driver(module);
    ASSERT_TRUE(driver.Loaded());
    driver.PlayRow();
    MusicChannel& channel = driver.Channel(0);
    ASSERT_EQ(channel.Period, LinearPeriod(48));

    driver.Step();
    EXPECT_EQ(channel.Period, LinearPeriod(48));
    EXPECT_EQ(channel.NotePeriod, LinearPeriod(60));
    EXPECT_EQ(channel.TonePorta.Target, LinearPeriod(60));
    EXPECT_EQ(channel.TonePorta.Speed, c.portaSpeed);
    EXPECT_EQ(channel.UpdateFlags & FlagStart, 0);
    // The instrument number is not taken over, but it still resets the
    // volume from the sample that is playing.
    EXPECT_EQ(channel.Instrument, 0);
    EXPECT_EQ(channel.Note, kC4 - 12 - 1);
    EXPECT_EQ(channel.Volume, 40);

    driver.Step();
    EXPECT_EQ(channel.Period, LinearPeriod(48) - 4 * c.portaSpeed);
  }
}

TEST(RowProcessing, ReleaseByKeyOffNoteOrEffectK) {
  struct Case {
    const char* name;
    Cell release;
    bool volumeEnvelope;
    int32_t volEnvVolume;  // on the release tick
  };
  const Case cases[] = {
      {"note 97 without envelope", Cell{kKeyOffNote, 0, 0, 0, 0}, false, 0},
      {"note 97 with envelope", Cell{kKeyOffNote, 0, 0, 0, 0}, true, 64},
      {"K00 without envelope", Cell{0, 0, 0, 0x14, 0x00}, false, 0},
      {"K05 acts at tick 0 too", Cell{0, 0, 0, 0x14, 0x05}, false, 0},
      {"K with envelope", Cell{0, 0, 0, 0x14, 0x00}, true, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xmwriter::Module module = SequencerSong();
    if (c.volumeEnvelope) {
      module.Instruments[0].Volume.Points = {{0, 64}, {200, 64}};
      module.Instruments[0].Volume.Type = 1;
    }
    module.SetCell(0, 0, 0, Cell{kC4, 1, 0, 0, 0});
    module.SetCell(0, 1, 0, c.release);
    SequencerDriver driver(module);
    ASSERT_TRUE(driver.Loaded());
    driver.PlayRow();
    MusicChannel& channel = driver.Channel(0);
    EXPECT_EQ(channel.Envelopes.KeyOff, 0);
    driver.Step();
    EXPECT_EQ(channel.Envelopes.KeyOff, 1);
    EXPECT_EQ(channel.VolEnvVolume, c.volEnvVolume);
  }
}

TEST(RowProcessing, ChannelWithoutInstrumentNumberPlaysSilently) {
  xmwriter::Module module = SequencerSong();
  module.SetCell(0, 0, 0, Cell{kC4, 0, 0x40, 0, 0});
  SequencerDriver driver(module);
  ASSERT_TRUE(driver.Loaded());
  driver.Step();
  const MusicChannel& channel = driver.Channel(0);
  EXPECT_NE(channel.UpdateFlags & FlagStart, 0);
  EXPECT_EQ(channel.Volume, 48);
  EXPECT_EQ(channel.FadeOut, 0);
  EXPECT_EQ(channel.VolEnvVolume, 0);
  EXPECT_EQ(channel.Voice->FinalVolume, 0);
}

// Only a song with more than 128 instruments can have such a number.
TEST(RowProcessing, InstrumentNumberAbove128ResetsButIsNotTakenOver) {
  xmwriter::Module module = SequencerSong();
  module.Instruments.resize(130);
  module.SetCell(0, 0, 0, Cell{kC4, 1, 0x18, 0, 0});
  module.SetCell(0, 1, 0, Cell{0, 130, 0, 0, 0});
  SequencerDriver driver(module);
  ASSERT_TRUE(driver.Loaded());
  driver.PlayRow();
  MusicChannel& channel = driver.Channel(0);
  ASSERT_EQ(channel.Volume, 8);
  driver.Step();
  EXPECT_EQ(channel.Instrument, 0);
  EXPECT_EQ(channel.Volume, 40);
  EXPECT_EQ(channel.FadeOut, 65536);
}

TEST(RowProcessing, TremoloOffsetStaysWhenTheNextRowHasAnotherEffect) {
  xmwriter::Module module = SequencerSong();
  // Speed 4, depth 4: the offsets of ticks 1..5 are 0, 6, 11, 14, 15.
  module.SetCell(0, 0, 0, Cell{kC4, 1, 0, 0x07, 0x44});
  module.SetCell(0, 1, 0, Cell{0, 0, 0, 0x0A, 0x00});
  module.SetCell(0, 2, 0, Cell{0, 0, 0, 0x07, 0x00});
  module.SetCell(0, 3, 0, Cell{0, 0, 0, 0x07, 0x00});
  SequencerDriver driver(module);
  ASSERT_TRUE(driver.Loaded());
  MusicChannel& channel = driver.Channel(0);
  driver.PlayRow();
  EXPECT_EQ(channel.Volume, 40);
  EXPECT_EQ(channel.VolumeOffset, 15);
  driver.Step();
  EXPECT_EQ(channel.Volume, 55);
  driver.PlayRow();
  // From tremolo to tremolo the offset is not taken over.
  driver.PlayRows(2);
  EXPECT_EQ(channel.Volume, 55);
}

TEST(RowProcessing, NoteMappedToNoSamplePlaysTheEmptySample) {
  xmwriter::Module module = SequencerSong();
  module.Instruments[0].SampleMap[48] = 16;  // no such sample number
  module.Instruments[0].SampleMap[50] = 1;   // slot 1 is empty
  module.SetCell(0, 0, 0, Cell{kC4, 1, 0, 0, 0});
  module.SetCell(0, 1, 0, Cell{kC4 + 2, 0, 0, 0, 0});
  module.SetCell(0, 2, 0, Cell{kC4 + 1, 0, 0, 0, 0});
  SequencerDriver driver(module);
  ASSERT_TRUE(driver.Loaded());
  PlayerState& player = driver.Player();
  MusicChannel& channel = driver.Channel(0);
  driver.Step();
  EXPECT_EQ(FindChannelSound(player, channel).Sample, &player.EmptySample);
  EXPECT_EQ(channel.Voice->Sample, &player.EmptySample);
  driver.PlayRow();
  driver.Step();
  EXPECT_EQ(FindChannelSound(player, channel).Sample, &player.EmptySample);
  driver.PlayRow();
  driver.Step();
  EXPECT_EQ(FindChannelSound(player, channel).Sample, player.Song.Instruments[0].Samples[0]);
}

TEST(RowProcessing, SongWithoutInstrumentsPlaysItsNotesSilently) {
  xmwriter::Module module = SequencerSong();
  module.Instruments.clear();
  module.SetCell(0, 0, 0, Cell{kC4, 0, 0x40, 0x0A, 0x0F});
  SequencerDriver driver(module);
  ASSERT_TRUE(driver.Loaded());
  driver.PlayRows(2);
  PlayerState& player = driver.Player();
  EXPECT_EQ(FindChannelSound(player, driver.Channel(0)).Sample, &player.EmptySample);
  EXPECT_EQ(driver.Channel(0).Voice->FinalVolume, 0);
}

// A pattern break to a row past the end of the next pattern plays that row as
// empty cells; the song then goes on with the order after it.
TEST(RowProcessing, RowPastThePatternEndPlaysAsEmptyCells) {
  xmwriter::Module module = SequencerSong({.Rows = 8});
  module.Orders = {0, 1, 0};
  module.Patterns.resize(2);
  module.Patterns[1].Rows = 4;
  module.SetCell(0, 0, 0, Cell{kC4, 1, 0, 0x0D, 0x10});  // break to row 10
  for (uint32_t row = 0; row < 4; ++row) module.SetCell(1, row, 0, Cell{kC5, 1, 0x10, 0x0A, 0x01});
  SequencerDriver driver(module);
  ASSERT_TRUE(driver.Loaded());
  MusicChannel& channel = driver.Channel(0);
  driver.PlayRow();
  driver.Step();
  EXPECT_EQ(driver.Song().OrderPos, 1);
  EXPECT_EQ(driver.Song().Row, 10);
  EXPECT_EQ(channel.UpdateFlags & FlagStart, 0);
  EXPECT_EQ(channel.Period, LinearPeriod(48));
  EXPECT_EQ(channel.Volume, 40);
  driver.Steps(5);
  EXPECT_EQ(channel.Volume, 40);
  driver.Step();
  EXPECT_EQ(driver.Song().OrderPos, 2);
  EXPECT_EQ(driver.Song().Row, 0);
}

}  // namespace
