// Inputs the format leaves undefined. Each is loaded into a model that keeps
// every later read and write inside the song's memory.
#include <gtest/gtest.h>

#include <cstring>

#include "model_invariants.h"
#include "xm_fixtures.h"

namespace {

using xmwriter::Cell;
using xmwriter::Module;
using xmwriter::Sample;

// A pattern without rows that still claims data stays empty; one cell is
// read and dropped (the format's decoding always takes one), and the next
// pattern is read from there.
TEST(LoadSongHostile, PatternWithoutRowsButWithDataStaysEmpty) {
  Module module = BasicModule();
  module.Patterns.assign(2, {});
  module.Orders = {0, 1};
  module.Patterns[0].Rows = 0;
  module.Patterns[0].RawData = xmwriter::EncodeCells({{49, 1, 0, 0, 0}}, 1, xmwriter::CellEncoding::Packed);
  module.SetCell(1, 0, 0, {50, 1, 0, 0, 0});
  LoadedSong loaded = LoadModule(module);
  ASSERT_TRUE(loaded.Loaded());
  ExpectModelInvariants(loaded.Player());
  EXPECT_EQ(PatternOf(loaded, 0).RowCount, 0);
  EXPECT_NE(PatternOf(loaded, 0).PackedSize, 0);
  EXPECT_EQ(PatternOf(loaded, 1).RowCount, 64);
  EXPECT_EQ(PatternOf(loaded, 1).Cells[0].Note, 50);
}

// A sample header shorter than 40 bytes gives only the fields it holds; the
// rest read as 0, and the next header starts right after the short one.
TEST(LoadSongHostile, ShortSampleHeadersGiveZeroForTheMissingFields) {
  struct Case {
    uint32_t headerSize;
    int32_t length;
    uint8_t volume, panning;
    int8_t relativeNote;
  };
  const Case cases[] = {
      {40, 4, 50, 99, 7},
      {16, 4, 50, 99, 0},  // up to the panning byte
      {13, 4, 50, 0, 0},   // up to the volume byte
      {4, 4, 0, 0, 0},     // only the length
      {0, 0, 0, 0, 0},     // nothing at all: empty samples, no data read
  };
  for (const Case& c : cases) {
    Module module = BasicModule();
    Sample sample = Sample::Pcm8({1, 2, 3, 4});
    sample.Volume = 50;
    sample.Panning = 99;
    sample.RelativeNote = 7;
    module.Instruments[0].Samples = {sample, sample};
    module.Instruments[0].SampleHeaderSize = c.headerSize;
    if (c.length == 0) {
      for (Sample& s : module.Instruments[0].Samples) s.RawData = std::vector<uint8_t>{};
    }
    module.Instruments.push_back(xmwriter::SingleSampleInstrument(Sample::Pcm8({9})));
    LoadedSong loaded = LoadModule(module);
    ASSERT_TRUE(loaded.Loaded()) << c.headerSize;
    ExpectModelInvariants(loaded.Player());
    for (int s = 0; s < 2; ++s) {
      const XmSample& got = SampleOf(loaded, 0, s);
      EXPECT_EQ(got.Length, c.length) << c.headerSize;
      EXPECT_EQ(got.Volume, c.volume) << c.headerSize;
      EXPECT_EQ(got.Panning, c.panning) << c.headerSize;
      EXPECT_EQ(got.RelativeNote, c.relativeNote) << c.headerSize;
    }
    // Everything after the instrument is still found.
    EXPECT_EQ(SampleOf(loaded, 1, 0).Data[0], 9 * 256) << c.headerSize;
  }
}

// With no instruments the cells lose their instrument numbers, and one
// all-zero instrument record still exists for the channels' instrument 0.
TEST(LoadSongHostile, InstrumentCountZeroStillHasAnEmptyInstrumentZero) {
  for (uint16_t count : {uint16_t{0}, uint16_t{0x0100}}) {
    Module module = BasicModule();
    module.InstrumentCount = count;
    LoadedSong loaded = LoadModule(module);
    ASSERT_TRUE(loaded.Loaded());
    ExpectModelInvariants(loaded.Player());
    EXPECT_EQ(loaded.Song().InstrumentCount, count);
    EXPECT_EQ(PatternOf(loaded, 0).Cells[0].Instrument, 0);
    EXPECT_EQ(PatternOf(loaded, 0).Cells[0].Note, 49);
    const XmInstrument& zero = InstrumentOf(loaded, 0);
    for (const XmSample* s : zero.Samples) EXPECT_EQ(s, nullptr);
    for (uint8_t n : zero.SampleMap) EXPECT_EQ(n, 0);
    EXPECT_EQ(zero.VolumeType, 0);
    EXPECT_EQ(zero.PanningType, 0);
  }
}

// Envelope point counts above twelve use the twelve stored points; a sustain
// or loop naming a point at or past the count is switched off, the rest of
// the envelope stays.
TEST(LoadSongHostile, EnvelopePointsOutOfRangeAreKeptInside) {
  struct Case {
    const char* name;
    uint8_t count, sustain, loopStart, loopEnd, type;
    uint8_t expectedCount, expectedType;
  };
  constexpr uint8_t kAll = EnvelopeOn | EnvelopeSustain | EnvelopeLoop;
  const Case cases[] = {
      {"all inside", 4, 3, 1, 3, kAll, 4, kAll},
      {"count 13 is 12", 13, 2, 0, 11, kAll, 12, kAll},
      {"count 255 is 12", 255, 11, 0, 1, kAll, 12, kAll},
      {"count 255 with points past 12", 255, 12, 0, 200, kAll, 12, EnvelopeOn},
      {"sustain at the count", 4, 4, 1, 2, kAll, 4, EnvelopeOn | EnvelopeLoop},
      {"loop start past the count", 4, 1, 9, 2, kAll, 4, EnvelopeOn | EnvelopeSustain},
      {"loop end at the count", 4, 1, 0, 4, kAll, 4, EnvelopeOn | EnvelopeSustain},
      {"bits off: point numbers not looked at", 4, 200, 200, 200, EnvelopeOn, 4, EnvelopeOn},
      {"a single point clears everything", 1, 0, 0, 0, kAll, 1, 0},
  };
  for (const Case& c : cases) {
    Module module = BasicModule();
    for (xmwriter::Envelope* e : {&module.Instruments[0].Volume, &module.Instruments[0].Panning}) {
      e->Points.clear();
      for (uint16_t i = 0; i < 12; ++i) e->Points.push_back({static_cast<uint16_t>(i * 4), 32});
      e->PointCount = c.count;
      e->Sustain = c.sustain;
      e->LoopStart = c.loopStart;
      e->LoopEnd = c.loopEnd;
      e->Type = c.type;
    }
    LoadedSong loaded = LoadModule(module);
    ASSERT_TRUE(loaded.Loaded()) << c.name;
    ExpectModelInvariants(loaded.Player());
    const XmInstrument& i = InstrumentOf(loaded, 0);
    EXPECT_EQ(i.VolumePointCount, c.expectedCount) << c.name;
    EXPECT_EQ(i.VolumeType, c.expectedType) << c.name;
    EXPECT_EQ(i.PanningPointCount, c.expectedCount) << c.name;
    EXPECT_EQ(i.PanningType, c.expectedType) << c.name;
    // The point numbers themselves stay as stored.
    EXPECT_EQ(i.VolumeSustain, c.sustain) << c.name;
    EXPECT_EQ(i.PanningLoopStart, c.loopStart) << c.name;
  }
}

// Fields that point far outside the file: seeks beyond it are ignored and
// reads past its end deliver zeros, so the load goes on or fails, but never
// strays.
TEST(LoadSongHostile, SizeFieldsPointingAnywhere) {
  struct Case {
    const char* name;
    void (*change)(Module&);
  };
  const Case cases[] = {
      {"header size 0", [](Module& m) { m.HeaderSize = 0; }},
      {"header size 0xFFFFFFFF", [](Module& m) { m.HeaderSize = 0xFFFFFFFF; }},
      {"header size 0x7FFFFFC4", [](Module& m) { m.HeaderSize = 0x7FFFFFC4; }},
      {"instrument size 0", [](Module& m) { m.Instruments[0].SizeField = 0; }},
      {"instrument size 0xFFFFFFFF", [](Module& m) { m.Instruments[0].SizeField = 0xFFFFFFFF; }},
      {"instrument size 0x80000000", [](Module& m) { m.Instruments[0].SizeField = 0x80000000; }},
      {"empty instrument size 0", [](Module& m) { m.Instruments[0].Samples.clear(); m.Instruments[0].SizeField = 0; }},
      {"pattern rows 0xFFFF without data", [](Module& m) { m.Patterns[0].Rows = 0xFFFF; m.Patterns[0].NoData = true; }},
      {"pattern rows 0xFFFF with little data", [](Module& m) { m.Patterns[0].Rows = 0xFFFF; m.Patterns[0].RawData = std::vector<uint8_t>{0x81, 5}; }},
      {"255 instruments claimed, 1 stored", [](Module& m) { m.InstrumentCount = 255; }},
      {"65535 patterns claimed, 1 stored", [](Module& m) { m.PatternCount = 0xFFFF; }},
  };
  for (const Case& c : cases) {
    Module module = BasicModule();
    c.change(module);
    LoadedSong loaded = LoadModule(module, size_t{64} << 20);
    if (loaded.Loaded()) ExpectModelInvariants(loaded.Player());
  }
}

// A module cut off anywhere loads or fails cleanly; what is missing reads
// as zeros.
TEST(LoadSongHostile, EveryTruncationLoadsOrFailsCleanly) {
  Module module = BasicModule();
  module.Channels = 2;
  module.Patterns.resize(2);
  module.Orders = {0, 1};
  module.SetCell(1, 3, 1, {20, 2, 0x30, 0x04, 0x44});
  xmwriter::Instrument two = xmwriter::SingleSampleInstrument(Sample::Pcm16({1000, -1000, 50}));
  two.Samples.push_back(Sample::Packed4({1, 2, 3}, {0, 1, 2, 1, 0}));
  two.Volume.Points = {{0, 64}, {8, 0}};
  two.Volume.Type = EnvelopeOn;
  module.Instruments.push_back(two);
  module.Instruments.insert(module.Instruments.begin() + 1, xmwriter::Instrument{});
  const std::vector<uint8_t> whole = xmwriter::WriteXm(module);
  ASSERT_TRUE(LoadBytes(whole).Loaded());
  int loads = 0;
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    LoadedSong loaded = LoadBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
    // Without the low byte of the pattern count nothing loads. Later cuts
    // may load or fail: an instrument whose header is missing reads as size
    // 0, and seeking back by its 33 bytes re-reads earlier data as headers.
    if (cut <= 70) {
      EXPECT_FALSE(loaded.Loaded()) << cut;
    }
    if (loaded.Loaded()) ExpectModelInvariants(loaded.Player());
    loads += loaded.Loaded();
  }
  EXPECT_GT(loads, 0);
}

}  // namespace
