// The loader turns an XM module into the playback model: header fields and
// initial playback state, pattern cells in both encodings, instruments with
// their envelopes, and samples decoded to 16-bit frames with loop guards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model_invariants.h"
#include "xm_fixtures.h"

namespace {

using xmwriter::Cell;
using xmwriter::CellEncoding;
using xmwriter::Module;
using xmwriter::Sample;

// Speed and tempo are stored as defaults and also put into effect, so the song can play without
// further setup. At 150 BPM a tick lasts 2.5 / 150 = 1/60 second, and 800 samples per tick then
// correspond to 48000 a second. The global volume is not a header field; it starts at its upper
// end, 64.
TEST(LoadSong, SetsHeaderFieldsAndReadyToPlayState) {
  Module module = BasicModule();
  module.Orders = {0, 0, 0};
  module.RestartPos = 2;
  module.Channels = 6;
  module.Flags = 1;
  module.Speed = 5;
  module.Bpm = 150;
  LoadedSong loaded = LoadModule(module);
  ASSERT_TRUE(loaded.Loaded());
  ExpectModelInvariants(loaded.Player());
  const XmSong& song = loaded.Song();
  EXPECT_EQ(song.SongLength, 3);
  EXPECT_EQ(song.RestartPos, 2);
  EXPECT_EQ(song.ChannelCount, 6u);
  EXPECT_EQ(song.HeaderChannels, 6);
  EXPECT_EQ(song.GlobalVolSlideSpeed, 0);
  EXPECT_EQ(song.Flags, 1);
  EXPECT_EQ(song.DefaultSpeed, 5);
  EXPECT_EQ(song.Speed, 5);
  EXPECT_EQ(song.DefaultBpm, 150);
  EXPECT_EQ(song.SamplesPerTick, 800u);
  EXPECT_EQ(song.GlobalVolume, 64);
  EXPECT_EQ(song.PatternCount, 1);
  EXPECT_EQ(song.InstrumentCount, 1);
  EXPECT_EQ(song.NextOrder, 0);
  EXPECT_EQ(song.NextRow, 0);
  EXPECT_EQ(song.Tick, 0);
  EXPECT_EQ(song.TickFramesLeft, 0u);
  EXPECT_EQ(song.PatternDelayTicks, 0);
  EXPECT_EQ(song.PlayTimeMs, 0u);
}

// Channel n owns voices 2n and 2n + 1, so channel 2 has voices 4 and 5. It starts on the even one,
// which alone gets a whole step of 1. No voice has a sample until a note gives it one.
TEST(LoadSong, WiresEachChannelToTheFirstVoiceOfItsPair) {
  Module module = BasicModule();
  module.Channels = 3;
  LoadedSong loaded = LoadModule(module);
  ASSERT_TRUE(loaded.Loaded());
  const XmSong& song = loaded.Song();
  for (uint32_t n = 0; n < 3; ++n) {
    const MusicChannel& channel = song.Channels[n];
    EXPECT_EQ(channel.Voice, &song.Voices[2 * n]);
    EXPECT_EQ(song.Voices[2 * n].StepWhole, 1u);
    EXPECT_EQ(song.Voices[2 * n + 1].StepWhole, 0u);
    EXPECT_EQ(song.Voices[2 * n].Sample, nullptr);
    // The module carries no channel defaults: everything starts at 0.
    EXPECT_EQ(channel.Volume, 0);
    EXPECT_EQ(channel.Panning, 0);
    EXPECT_EQ(channel.FadeOut, 0);
  }
}

TEST(LoadSong, TitleKeepsPrintableBytesAndEndsWithFourZeros) {
  Module module = BasicModule();
  // The literals are split because a hex escape takes every hex digit after it: "\x01b" would be a
  // single character. The 7 bytes and 13 letters fill the 20-byte title field exactly, so no
  // padding from the writer takes part.
  module.Name = std::string("A\x01" "b\x7F\x80\xFF" "c", 7) + std::string(13, 'z');
  const std::vector<uint8_t> bytes = xmwriter::WriteXm(module);
  LoadedSong loaded;
  PlayerState& player = loaded.Player();
  // The old contents make visible which bytes the loader writes. Three of the 20 title bytes are
  // dropped (0x01, 0x80 and 0xFF), so 17 remain; the zeros go to indexes 17 to 20, and from 21 on
  // the X must survive.
  std::memset(player.SongTitle, 'X', sizeof player.SongTitle);  // left by an earlier song
  ASSERT_TRUE(loaded.Load(bytes.data(), static_cast<int32_t>(bytes.size())));
  const std::string expected = "Ab\x7F" "c" + std::string(13, 'z');
  EXPECT_EQ(std::string(player.SongTitle), expected);
  EXPECT_EQ(std::memcmp(player.SongTitle + expected.size(), "\0\0\0\0", 4), 0);
  for (size_t i = expected.size() + 4; i < sizeof player.SongTitle; ++i) EXPECT_EQ(player.SongTitle[i], 'X');
}

// Both encodings must give the same cells. They lie row by row with the channels side by side, so
// with two channels the cell of row r and channel c is at r * 2 + c: row 2, channel 1 is cell 5.
TEST(LoadSong, DecodesCellsInEitherEncodingAndDropsUnknownInstruments) {
  for (CellEncoding encoding : {CellEncoding::Packed, CellEncoding::Unpacked}) {
    Module module = BasicModule();
    module.Channels = 2;
    module.Patterns.assign(1, {});
    module.Patterns[0].Rows = 3;
    module.Patterns[0].Encoding = encoding;
    module.SetCell(0, 0, 0, {49, 1, 0x10, 0x0F, 0x06});
    module.SetCell(0, 0, 1, {0, 0, 0, 0x0A, 0x0F});  // effect only
    module.SetCell(0, 1, 1, {97, 0, 0, 0, 0});       // key-off
    module.SetCell(0, 2, 0, {12, 2, 0, 0, 0});       // instrument 2 of 1: none
    // In the format a first byte with bit 7 set is a packing mask that tells which fields follow.
    // A note of 0x85 written raw would be taken for such a mask, so this cell has to be packed
    // whatever the pattern's encoding.
    module.SetCell(0, 2, 1, {0x85, 0, 0, 0, 0});     // odd note byte, packed even in raw mode
    LoadedSong loaded = LoadModule(module);
    ASSERT_TRUE(loaded.Loaded());
    const XmPattern& pattern = PatternOf(loaded, 0);
    ASSERT_EQ(pattern.RowCount, 3);
    const PatternCell* c = pattern.Cells;
    // Comparing the bytes covers all five fields at once, so a field the packed form leaves out
    // must have been set to 0 and not left as it was.
    auto same = [](const PatternCell& a, PatternCell b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    EXPECT_TRUE(same(c[0], {49, 1, 0x10, 0x0F, 0x06}));
    EXPECT_TRUE(same(c[1], {0, 0, 0, 0x0A, 0x0F}));
    EXPECT_TRUE(same(c[2], {0, 0, 0, 0, 0}));
    EXPECT_TRUE(same(c[3], {97, 0, 0, 0, 0}));
    EXPECT_TRUE(same(c[4], {12, 0, 0, 0, 0}));
    EXPECT_TRUE(same(c[5], {0x85, 0, 0, 0, 0}));
  }
}

// A pattern without data still gets its full block of cells, here 16 rows of 4 channels, cleared
// to 0. Playback can then read it like any other pattern.
TEST(LoadSong, PackedSizeZeroMeansEmptyCellsAndNoData) {
  Module module = BasicModule();
  module.Patterns.assign(2, {});
  module.Orders = {0, 1};
  module.Patterns[0].Rows = 16;
  module.Patterns[0].NoData = true;
  module.SetCell(1, 5, 3, {60, 1, 0, 0, 0});
  LoadedSong loaded = LoadModule(module);
  ASSERT_TRUE(loaded.Loaded());
  EXPECT_EQ(PatternOf(loaded, 0).RowCount, 16);
  EXPECT_EQ(PatternOf(loaded, 0).PackedSize, 0);
  for (size_t i = 0; i < 16 * 4; ++i) EXPECT_EQ(PatternOf(loaded, 0).Cells[i].Note, 0);
  // The next pattern header follows the 9-byte header at once.
  EXPECT_EQ(PatternOf(loaded, 1).RowCount, 64);
  // Row 5, channel 3 of four channels is cell 23. Finding the note there shows that the first
  // pattern consumed no data bytes of its own.
  EXPECT_EQ(PatternOf(loaded, 1).Cells[5 * 4 + 3].Note, 60);
  EXPECT_EQ(PatternOf(loaded, 1).Cells[5 * 4 + 3].Instrument, 1);
}

// Any packed size other than 0 only says that data follows. How much is read depends on the cell
// count: 2 rows of 4 channels are 8 cells, and index 7 is the last. Stopping or skipping by the
// stated single byte would lose that cell and misplace the next pattern's header.
TEST(LoadSong, DecodesAsManyCellsAsTheRowsHoldWhateverPackedSizeSays) {
  Module module = BasicModule();
  module.Patterns.assign(2, {});
  module.Orders = {0, 1};
  module.Patterns[0].Rows = 2;
  module.Patterns[0].PackedSize = 1;  // understated: the data is still read in full
  module.SetCell(0, 1, 3, {30, 0, 0, 0, 0});
  module.SetCell(1, 0, 0, {31, 0, 0, 0, 0});
  LoadedSong loaded = LoadModule(module);
  ASSERT_TRUE(loaded.Loaded());
  EXPECT_EQ(PatternOf(loaded, 0).PackedSize, 1);
  EXPECT_EQ(PatternOf(loaded, 0).Cells[7].Note, 30);
  EXPECT_EQ(PatternOf(loaded, 1).Cells[0].Note, 31);
}

TEST(LoadSong, MakesUpTheMissingPatternsTheOrdersName) {
  Module module = BasicModule();
  module.Patterns.assign(4, {});
  module.Patterns[3].Rows = 8;
  // Of the three orders that count, the highest is 10, so patterns 4 to 10 are added to the four
  // stored ones, making 11. The 200 lies past the song length: it creates no patterns but stays in
  // the order list.
  module.Orders = {0, 10, 3, 200};
  module.SongLength = 3;  // entries from SongLength on are not looked at
  LoadedSong loaded = LoadModule(module);
  ASSERT_TRUE(loaded.Loaded());
  ExpectModelInvariants(loaded.Player());
  EXPECT_EQ(loaded.Song().PatternCount, 11);
  EXPECT_EQ(PatternOf(loaded, 3).RowCount, 8);
  for (size_t p = 4; p <= 10; ++p) {
    EXPECT_EQ(PatternOf(loaded, p).RowCount, 64);
    EXPECT_EQ(PatternOf(loaded, p).PackedSize, 0);
    for (size_t i = 0; i < 64 * 4; ++i) EXPECT_EQ(PatternOf(loaded, p).Cells[i].Note, 0);
  }
  EXPECT_EQ(loaded.Song().Orders[3], 200);
}

// The header size counts from its own field at offset 60 and is normally 276. With 300 the first
// pattern starts at 360 instead of 336. The sample is checked too, because a wrong start would
// shift everything behind it.
TEST(LoadSong, PatternsStartWhereTheHeaderSizeSays) {
  Module module = BasicModule();
  module.HeaderSize = 300;  // 24 bytes of header extension before the first pattern
  LoadedSong loaded = LoadModule(module);
  ASSERT_TRUE(loaded.Loaded());
  EXPECT_EQ(PatternOf(loaded, 0).Cells[0].Note, 49);
  EXPECT_EQ(SampleOf(loaded, 0, 0).Length, 4);
}

// Samples are stored as differences, and the loader adds them up at the width of the stored
// format, wrapping on overflow. In the 16-bit case the step from 32767 to -32768 is stored as 1,
// because -65535 wraps to it.
TEST(LoadSong, DecodesSampleFramesOfEveryFormat) {
  struct Case {
    const char* name;
    Sample sample;
    std::vector<int16_t> frames;  // Length frames, then the first guard frame
  };
  // The first list given to a 4-bit sample is its table of differences, the second the indexes
  // into it. Indexes 1, 1, 4, 15, 15, 0 pick 1, 1, -1, -128, -128, 0. The running sum is 1, 2, 1,
  // -127, then -255, which wraps to 1 in 8 bits, and 1 again; times 256 this gives the frames
  // listed.
  const Case cases[] = {
      {"8-bit scaled by 256", Sample::Pcm8({0, 1, -1, 127, -128, 5}),
       {0, 256, -256, 32512, -32768, 1280, 0}},
      {"16-bit with wrapping deltas", Sample::Pcm16({0, 32767, -32768, -1, 1000}), {0, 32767, -32768, -1, 1000, 0}},
      {"4-bit packed, even length", Sample::Packed4({0, 1, 2, 3, -1, -2, -3, 4, 5, 6, 7, 8, 9, 10, 11, -128}, {1, 1, 4, 15, 15, 0}),
       {256, 512, 256, -32512, 256, 256, 0}},
      // An odd length decodes one extra frame, which lands in the first guard.
      {"4-bit packed, odd length", Sample::Packed4({0, 16}, {1, 1, 1}), {4096, 8192, 12288, 12288}},
  };
  for (const Case& c : cases) {
    Module module = BasicModule();
    module.Instruments[0].Samples = {c.sample};
    LoadedSong loaded = LoadModule(module);
    ASSERT_TRUE(loaded.Loaded()) << c.name;
    const XmSample& sample = SampleOf(loaded, 0, 0);
    ASSERT_EQ(sample.Length, static_cast<int32_t>(c.sample.Frames.size())) << c.name;
    // The list is one longer than the sample, so the last round reads Data[Length]. That is
    // allowed because guard frames are allocated behind the sample.
    for (size_t i = 0; i < c.frames.size(); ++i) EXPECT_EQ(sample.Data[i], c.frames[i]) << c.name << " frame " << i;
    // This tells how the sample was stored, not how it is held: the frames are 16-bit in memory
    // for every format, yet the 8-bit and 4-bit samples report 0.
    EXPECT_EQ(sample.Is16Bit, c.sample.Format == xmwriter::SampleFormat::Pcm16 ? 1 : 0) << c.name;
  }
}

TEST(LoadSong, CopiesSampleHeaderFields) {
  Module module = BasicModule();
  Sample& s = module.Instruments[0].Samples[0];
  s.Volume = 70;  // kept as found, above 64
  // The negative values show that fine tune and relative note are read as signed bytes; read
  // unsigned, -16 would arrive as 240.
  s.FineTune = -16;
  s.Panning = 200;
  s.RelativeNote = -12;
  s.Reserved = 0x42;
  LoadedSong loaded = LoadModule(module);
  ASSERT_TRUE(loaded.Loaded());
  const XmSample& sample = SampleOf(loaded, 0, 0);
  EXPECT_EQ(sample.Volume, 70);
  EXPECT_EQ(sample.FineTune, -16);
  EXPECT_EQ(sample.Panning, 200);
  EXPECT_EQ(sample.RelativeNote, -12);
  EXPECT_EQ(sample.Packing, 0x42);
  EXPECT_EQ(InstrumentOf(loaded, 0).Samples[1], nullptr);
}

TEST(LoadSong, OddSixteenBitLengthLeavesItsLastByteToTheNextSample) {
  Module module = BasicModule();
  Sample first = Sample::Pcm16({100, 200, 300});
  // The 7 bytes are halved to 3 frames, so 6 bytes are consumed and the reader stays on the
  // seventh. Nothing realigns it, and the next sample starts one byte early.
  first.LengthField = 7;           // 3.5 frames: 3 are read
  first.TrailingBytes = {0x05};    // the odd byte
  Sample second = Sample::Pcm8({1, 2});
  module.Instruments[0].Samples = {first, second};
  LoadedSong loaded = LoadModule(module);
  ASSERT_TRUE(loaded.Loaded());
  EXPECT_EQ(SampleOf(loaded, 0, 0).Length, 3);
  EXPECT_EQ(SampleOf(loaded, 0, 0).Data[2], 300);
  // The second sample's data starts at the odd byte: 5, then deltas 1 and 1.
  const XmSample& next = SampleOf(loaded, 0, 1);
  EXPECT_EQ(next.Data[0], 5 * 256);
  EXPECT_EQ(next.Data[1], 6 * 256);
}

// A loop that is switched off gets start 0 and the whole sample as its length, so both fields stay
// within the sample even without a loop. One that is kept must start before the end and is
// shortened to fit: start 250 and length 100 in 300 frames leave 50.
TEST(LoadSong, NormalisesLoops) {
  struct Case {
    const char* name;
    bool is16Bit;
    uint32_t length, loopStart, loopLength;  // fields as stored (bytes)
    uint8_t type;
    int32_t start, span;  // expected frames
    uint8_t loopType;
  };
  // The stored fields are 32 bits wide and are treated as signed, so 0xFFFFFF00 is a start of
  // -256. The last row needs care with overflow: 10 + 0x7FFFFFFF does not fit a signed 32-bit sum,
  // but the loop must still be cut to 300 - 10 = 290.
  const Case cases[] = {
      {"forward loop kept", false, 300, 100, 100, 1, 100, 100, LoopForward},
      {"ping-pong loop kept", false, 300, 100, 100, 2, 100, 100, LoopPingPong},
      {"type 3 stays as found", false, 300, 100, 100, 3, 100, 100, 3},
      {"loop type 0 turns it off", false, 300, 100, 100, 0, 0, 300, LoopNone},
      {"loop length 0 turns it off", false, 300, 100, 0, 1, 0, 300, LoopNone},
      {"start at the end turns it off", false, 300, 300, 10, 1, 0, 300, LoopNone},
      {"start past the end turns it off", false, 300, 5000, 10, 1, 0, 300, LoopNone},
      {"loop past the end is cut at the end", false, 300, 250, 100, 1, 250, 50, LoopForward},
      {"loop to the very end", false, 300, 0, 300, 1, 0, 300, LoopForward},
      {"16-bit fields are halved", true, 600, 200, 200, 1, 100, 100, LoopForward},
      {"16-bit odd bytes round down", true, 601, 201, 199, 2, 100, 99, LoopPingPong},
      {"negative start turns it off", false, 300, 0xFFFFFF00u, 100, 1, 0, 300, LoopNone},
      {"negative length turns it off", false, 300, 10, 0x80000000u, 1, 0, 300, LoopNone},
      {"sum beyond 32 bits is cut", false, 300, 0x7FFFFFF0u, 0x7FFFFFF0u, 1, 0, 300, LoopNone},
      {"huge length is cut", false, 300, 10, 0x7FFFFFFFu, 1, 10, 290, LoopForward},
  };
  for (const Case& c : cases) {
    Module module = BasicModule();
    Sample sample = c.is16Bit ? Sample::Pcm16(std::vector<int16_t>(c.length / 2))
                              : Sample::Pcm8(std::vector<int16_t>(c.length));
    // The raw fields replace what the writer would derive from the frames, so lengths that match
    // no real sample can be stored. For 16-bit samples each field is halved on its own: 601, 201
    // and 199 bytes become 300, 100 and 99 frames.
    sample.LengthField = c.length;
    sample.LoopStartField = c.loopStart;
    sample.LoopLengthField = c.loopLength;
    // Bit 0x10 of the type byte marks 16-bit data and shares the byte with the loop type. Without
    // it the loader would take the byte counts as frames.
    sample.TypeField = static_cast<uint8_t>(c.type | (c.is16Bit ? 0x10 : 0));
    module.Instruments[0].Samples = {sample};
    LoadedSong loaded = LoadModule(module);
    ASSERT_TRUE(loaded.Loaded()) << c.name;
    const XmSample& s = SampleOf(loaded, 0, 0);
    EXPECT_EQ(s.LoopStart, c.start) << c.name;
    EXPECT_EQ(s.LoopLength, c.span) << c.name;
    EXPECT_EQ(s.LoopType, c.loopType) << c.name;
    ExpectModelInvariants(loaded.Player());
  }
}

TEST(LoadSong, WritesTheLoopGuardFrame) {
  std::vector<int16_t> ramp(300);
  // The remainder keeps the values inside the signed 8-bit range and makes the frames that matter
  // differ: 100, 199 and 200 hold 100, 79 and 80. The value found in the guard therefore tells
  // which frame was copied.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i % 120);
  struct Case {
    uint8_t type;
    uint32_t start, length;
    size_t guard;
    int16_t expected;  // in 8-bit units
  };
  // The guard is the frame right behind the loop, at start plus length. When the loop ends before
  // the sample does, it overwrites a real frame: 200 held 80 and becomes 100 for a forward loop or
  // 79 for a ping-pong one. Type 3 leaves the 80 alone.
  const Case cases[] = {
      {LoopForward, 100, 100, 200, ramp[100]},  // frame 200 repeats frame 100
      {LoopPingPong, 100, 100, 200, ramp[199]}, // frame 200 repeats frame 199
      {LoopForward, 50, 250, 300, ramp[50]},    // loop to the end: the first guard frame
      {LoopPingPong, 50, 250, 300, ramp[299]},
      {LoopNone, 100, 100, 300, 0},             // no loop: guards stay zero
      {3, 100, 100, 200, ramp[200]},            // type 3: nothing written
  };
  for (const Case& c : cases) {
    Module module = BasicModule();
    Sample sample = Sample::Pcm8(ramp);
    sample.LoopType = c.type;
    sample.LoopStart = c.start;
    sample.LoopLength = c.length;
    module.Instruments[0].Samples = {sample};
    LoadedSong loaded = LoadModule(module);
    ASSERT_TRUE(loaded.Loaded());
    const XmSample& s = SampleOf(loaded, 0, 0);
    EXPECT_EQ(s.Data[c.guard], c.expected * 256) << int{c.type} << " " << c.start;
    // Behind frame 300 two more guard frames exist, and they stay 0 even when the loop runs to the
    // end of the sample.
    EXPECT_EQ(s.Data[301], 0);
    EXPECT_EQ(s.Data[302], 0);
  }
}

TEST(LoadSong, LoadsInstrumentExtensionAndEnvelopesAsStored) {
  Module module = BasicModule();
  xmwriter::Instrument& in = module.Instruments[0];
  // The map below sends every odd note to sample 1, so the instrument needs a second sample for it
  // to name.
  in.Samples.push_back(Sample::Pcm8({1}));
  for (size_t n = 0; n < 96; ++n) in.SampleMap[n] = static_cast<uint8_t>(n % 2);
  in.Volume.Points = {{0, 64}, {10, 32}, {20, 48}, {40, 0}};
  in.Volume.Sustain = 1;
  in.Volume.LoopStart = 1;
  in.Volume.LoopEnd = 2;
  in.Volume.Type = EnvelopeOn | EnvelopeSustain | EnvelopeLoop;
  // The largest position a point can have shows that X is held as an unsigned 16-bit number;
  // signed, it would read as -1.
  in.Panning.Points = {{0, 32}, {5, 0}, {65535, 64}};
  in.Panning.Type = EnvelopeOn;
  in.Panning.Sustain = 2;
  in.VibratoType = 2;
  in.VibratoSweep = 9;
  in.VibratoDepth = 15;
  in.VibratoRate = 40;
  in.FadeOut = 0x0123;
  LoadedSong loaded = LoadModule(module);
  ASSERT_TRUE(loaded.Loaded());
  const XmInstrument& i = InstrumentOf(loaded, 0);
  for (size_t n = 0; n < 96; ++n) EXPECT_EQ(i.SampleMap[n], n % 2);
  EXPECT_EQ(i.VolumePointCount, 4);
  EXPECT_EQ(i.VolumeEnvelope[2].X, 20);
  EXPECT_EQ(i.VolumeEnvelope[2].Y, 48);
  EXPECT_EQ(i.VolumeEnvelope[3].X, 40);
  EXPECT_EQ(i.VolumeEnvelope[4].X, 0);
  EXPECT_EQ(i.VolumeSustain, 1);
  EXPECT_EQ(i.VolumeLoopStart, 1);
  EXPECT_EQ(i.VolumeLoopEnd, 2);
  EXPECT_EQ(i.VolumeType, EnvelopeOn | EnvelopeSustain | EnvelopeLoop);
  EXPECT_EQ(i.PanningPointCount, 3);
  EXPECT_EQ(i.PanningEnvelope[2].X, 65535);
  EXPECT_EQ(i.PanningEnvelope[2].Y, 64);
  EXPECT_EQ(i.PanningType, EnvelopeOn);  // sustain bit not set, point number kept
  EXPECT_EQ(i.PanningSustain, 2);
  EXPECT_EQ(i.VibratoType, 2);
  EXPECT_EQ(i.VibratoSweep, 9);
  EXPECT_EQ(i.VibratoDepth, 15);
  EXPECT_EQ(i.VibratoRate, 40);
  // The fade-out is stored doubled: 0x0123 becomes 0x0246.
  EXPECT_EQ(i.FadeOutStep, 0x0246);
  EXPECT_NE(i.Samples[1], nullptr);
  EXPECT_EQ(i.Samples[2], nullptr);
}

TEST(LoadSong, DoublesFadeOutWrappingToSixteenBits) {
  // The top bit is lost in doubling: 0x8001 gives 0x10002, of which 16 bits keep 2. A stored
  // 0x8000 becomes 0, the same step as no fade-out at all.
  const std::pair<uint16_t, uint16_t> cases[] = {{0, 0}, {1, 2}, {0x7FFF, 0xFFFE}, {0x8000, 0}, {0x8001, 2}, {0xFFFF, 0xFFFE}};
  for (auto [stored, step] : cases) {
    Module module = BasicModule();
    module.Instruments[0].FadeOut = stored;
    LoadedSong loaded = LoadModule(module);
    ASSERT_TRUE(loaded.Loaded());
    EXPECT_EQ(InstrumentOf(loaded, 0).FadeOutStep, step) << stored;
  }
}

// An envelope needs two points to have a line between them. Below that the whole type is cleared,
// the on bit included, so the envelope counts as switched off and its points are not needed.
TEST(LoadSong, ClearsEnvelopeTypeBelowTwoPoints) {
  for (size_t points : {0, 1, 2}) {
    Module module = BasicModule();
    module.Instruments[0].Volume.Points.assign(points, {0, 64});
    module.Instruments[0].Volume.Type = EnvelopeOn | EnvelopeLoop;
    module.Instruments[0].Panning.Points.assign(points, {0, 32});
    module.Instruments[0].Panning.Type = EnvelopeOn;
    LoadedSong loaded = LoadModule(module);
    ASSERT_TRUE(loaded.Loaded());
    const bool kept = points >= 2;
    EXPECT_EQ(InstrumentOf(loaded, 0).VolumeType, kept ? (EnvelopeOn | EnvelopeLoop) : 0) << points;
    EXPECT_EQ(InstrumentOf(loaded, 0).PanningType, kept ? EnvelopeOn : 0) << points;
  }
}

TEST(LoadSong, InstrumentWithoutSamplesHasZeroExtensionAndNoSamples) {
  // In the format the sample header size fills bytes 29 to 32 of an instrument header. The three
  // lengths end before that field, right after it, and with the full extension; each must leave
  // the reader at the next instrument.
  for (uint32_t headerBytes : {29u, 33u, 263u}) {
    Module module = BasicModule();
    xmwriter::Instrument empty;
    empty.HeaderBytes = headerBytes;
    empty.FadeOut = 500;        // stored only in the long form, never taken
    empty.Volume.Points = {{0, 64}, {4, 0}};
    empty.Volume.Type = 1;
    // The map, envelope and fade-out get values other than 0, so the zeros expected below show
    // that the extension was passed over and not read.
    empty.SampleMap.fill(3);
    module.Instruments.insert(module.Instruments.begin(), empty);
    // The empty instrument goes in front and takes number 1, which moves the basic one to number
    // 2. Cells count instruments from 1, so the note is pointed at it again.
    module.SetCell(0, 0, 0, {49, 2, 0, 0, 0});
    LoadedSong loaded = LoadModule(module);
    ASSERT_TRUE(loaded.Loaded()) << headerBytes;
    const XmInstrument& i = InstrumentOf(loaded, 0);
    for (const XmSample* s : i.Samples) EXPECT_EQ(s, nullptr);
    EXPECT_EQ(i.SampleMap[0], 0);
    EXPECT_EQ(i.VolumePointCount, 0);
    EXPECT_EQ(i.VolumeType, 0);
    EXPECT_EQ(i.FadeOutStep, 0);
    // The instrument after it is read from the right place.
    EXPECT_EQ(SampleOf(loaded, 1, 0).Length, 4) << headerBytes;
    EXPECT_EQ(SampleOf(loaded, 1, 0).Data[3], 30 * 256) << headerBytes;
  }
}

// The sample headers start at the instrument's own start plus its stated size. Assuming the usual
// 263 bytes would read the first sample header 37 bytes too early and get neither its length nor
// its data right.
TEST(LoadSong, InstrumentSizeDecidesWhereItsSampleHeadersBegin) {
  Module module = BasicModule();
  module.Instruments[0].HeaderBytes = 300;  // 37 bytes more than usual
  LoadedSong loaded = LoadModule(module);
  ASSERT_TRUE(loaded.Loaded());
  EXPECT_EQ(SampleOf(loaded, 0, 0).Length, 4);
  EXPECT_EQ(SampleOf(loaded, 0, 0).Data[1], 10 * 256);
}

}  // namespace
