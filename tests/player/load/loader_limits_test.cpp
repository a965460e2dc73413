// The checks that reject a module, and the values right at each limit.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model_invariants.h"
#include "xm_fixtures.h"

namespace {

using xmwriter::Module;
using xmwriter::Sample;

using Why = LoadRefusalReason;

// A row changes one thing in a fresh basic module, so the refusal can come from nothing else. The
// result is 1 for a module that must load and 0 for one that must be refused.
struct LimitCase {
  const char* name;
  std::function<void(Module&)> change;
  int result;
  // The reason the loader notes (None when the module loads): for an
  // instrument's refusal also whose, and the value at fault.
  LoadRefusal refusal;
};

TEST(LoadSongLimits, RejectsOrAcceptsAtEachLimitNamingWhy) {
  // Shared by the rows that load. The refusal is compared for them too, so a module that is
  // accepted must leave no reason, instrument, sample or value behind.
  const LoadRefusal loads{Why::None, 0, 0, 0};
  const LimitCase cases[] = {
      {"the basic module loads", [](Module&) {}, 1, loads},
      {"pattern count 0", [](Module& m) { m.PatternCount = 0; }, 0, {Why::NoPatterns, 0, 0, 0}},
      {"pattern count 0 without patterns", [](Module& m) { m.Patterns.clear(); }, 0, {Why::NoPatterns, 0, 0, 0}},
      {"song length 0", [](Module& m) { m.SongLength = 0; }, 0, {Why::SongLength, 0, 0, 0}},
      {"song length 256", [](Module& m) { m.Orders.assign(256, 0); }, 1, loads},
      {"song length 257", [](Module& m) { m.Orders.assign(256, 0); m.SongLength = 257; }, 0,
       {Why::SongLength, 0, 0, 257}},
      {"song length 0xFFFF", [](Module& m) { m.SongLength = 0xFFFF; }, 0, {Why::SongLength, 0, 0, 0xFFFF}},
      {"64 channels", [](Module& m) { m.Channels = 64; }, 1, loads},
      {"65 channels", [](Module& m) { m.Channels = 65; }, 0, {Why::ChannelCount, 0, 0, 65}},
      {"0 channels", [](Module& m) { m.Channels = 0; }, 0, {Why::ChannelCount, 0, 0, 0}},
      {"channel word 0x0104 is 4 channels", [](Module& m) { m.Channels = 0x0104; }, 1, loads},
      {"channel word 0x0100 is 0 channels", [](Module& m) { m.Channels = 0x0100; }, 0,
       {Why::ChannelCount, 0, 0, 0}},
      {"16 samples", [](Module& m) { m.Instruments[0].Samples.assign(16, Sample::Pcm8({1, 2})); }, 1, loads},
      {"17 samples", [](Module& m) { m.Instruments[0].Samples.assign(17, Sample::Pcm8({1, 2})); }, 0,
       {Why::TooManySamples, 1, 0, 17}},
      {"sample count word 0x0101 is 1 sample",
       [](Module& m) { m.Instruments[0].SampleCount = 0x0101; }, 1, loads},
      {"sample header size 41 with samples", [](Module& m) { m.Instruments[0].SampleHeaderSize = 41; }, 0,
       {Why::SampleHeaderSize, 1, 0, 41}},
      {"sample header size 41 without samples",
       [](Module& m) {
         // The long 263-byte header has room for the sample header size, so the 41 is there for
         // the loader to meet. It still loads: without samples the limit on that size does not
         // apply.
         m.Instruments[0].Samples.clear();
         m.Instruments[0].HeaderBytes = 263;
         m.Instruments[0].SampleHeaderSize = 41;
       },
       1, loads},
      {"sample header size 0xFFFFFFFF with samples",
       [](Module& m) { m.Instruments[0].SampleHeaderSize = 0xFFFFFFFF; }, 0,
       {Why::SampleHeaderSize, 1, 0, 0xFFFFFFFF}},
      {"sample length below 0x400000 frames",
       [](Module& m) { m.Instruments[0].Samples[0].LengthField = 0x3FFFFF; }, 1, loads},
      {"sample length 0x400000 frames",
       [](Module& m) { m.Instruments[0].Samples[0].LengthField = 0x400000; }, 0,
       {Why::SampleTooLong, 1, 1, 0x400000}},
      {"16-bit sample of 0x800000 bytes is 0x400000 frames",
       [](Module& m) {
         // The limit counts frames, not bytes. 0x800000 bytes at two bytes a frame are 0x400000
         // frames, the first length refused, and the reported value is the frame count. The length
         // field claims this much although one frame is stored.
         m.Instruments[0].Samples = {Sample::Pcm16({1})};
         m.Instruments[0].Samples[0].LengthField = 0x800000;
       },
       0,
       {Why::SampleTooLong, 1, 1, 0x400000}},
      // Too long for the arena as well: still named as too long.
      {"sample length 0x80000000", [](Module& m) { m.Instruments[0].Samples[0].LengthField = 0x80000000u; }, 0,
       {Why::SampleTooLong, 1, 1, 0x80000000u}},
      {"sample length 0xFFFFFFFF", [](Module& m) { m.Instruments[0].Samples[0].LengthField = 0xFFFFFFFFu; }, 0,
       {Why::SampleTooLong, 1, 1, 0xFFFFFFFFu}},
  };
  for (const LimitCase& c : cases) {
    Module module = BasicModule();
    c.change(module);
    LoadedSong loaded = LoadModule(module);
    EXPECT_EQ(loaded.Loaded(), c.result == 1) << c.name;
    // The refusal lives in the player and not in the song, so it can be read after a failed load.
    // Its instrument and sample numbers count from 1: Instruments[0].Samples[0] is reported as 1,
    // 1, and a 0 means the reason concerns none.
    const LoadRefusal& why = loaded.Player().LoadRefusal;
    EXPECT_EQ(why.Reason, c.refusal.Reason) << c.name;
    EXPECT_EQ(why.Instrument, c.refusal.Instrument) << c.name;
    EXPECT_EQ(why.Sample, c.refusal.Sample) << c.name;
    EXPECT_EQ(why.Value, c.refusal.Value) << c.name;
    // The invariants hold for a finished model. A refused load may stop halfway and leave one
    // partly built, so it is not checked.
    if (loaded.Loaded()) ExpectModelInvariants(loaded.Player());
  }
}

// The channel word is split in two: for 0x0104 the low byte gives 4 channels and the high byte 1
// becomes the slide speed.
TEST(LoadSongLimits, ChannelWordHighByteBecomesTheGlobalVolumeSlideMemory) {
  Module module = BasicModule();
  module.Channels = 0x0104;
  LoadedSong loaded = LoadModule(module);
  ASSERT_TRUE(loaded.Loaded());
  EXPECT_EQ(loaded.Song().ChannelCount, 4u);
  EXPECT_EQ(loaded.Song().HeaderChannels, 4);
  EXPECT_EQ(loaded.Song().GlobalVolSlideSpeed, 1);
}

// With 0x0201 the highest valid number is 1, so 2 and 255 become 0. Taken as a whole word, the
// count would be 513 and both would stay. The song keeps the full word, and a cell that loses its
// instrument keeps its note.
TEST(LoadSongLimits, InstrumentNumbersAboveTheCountAreDropped) {
  Module module = BasicModule();
  module.InstrumentCount = 0x0201;  // only the low byte counts: 1
  module.SetCell(0, 0, 0, {49, 1, 0, 0, 0});
  module.SetCell(0, 0, 1, {49, 2, 0, 0, 0});
  module.SetCell(0, 0, 2, {49, 255, 0, 0, 0});
  LoadedSong loaded = LoadModule(module);
  ASSERT_TRUE(loaded.Loaded());
  EXPECT_EQ(loaded.Song().InstrumentCount, 0x0201);
  EXPECT_EQ(PatternOf(loaded, 0).Cells[0].Instrument, 1);
  EXPECT_EQ(PatternOf(loaded, 0).Cells[1].Instrument, 0);
  EXPECT_EQ(PatternOf(loaded, 0).Cells[2].Instrument, 0);
  EXPECT_EQ(PatternOf(loaded, 0).Cells[2].Note, 49);
}

TEST(LoadSongLimits, ATooLongSampleFailsAfterTheSamplesBeforeItAreDecoded) {
  Module module = BasicModule();
  Sample tooLong = Sample::Pcm8({});
  // A length equal to the limit is the smallest one refused. The sample before it is read first
  // and stays readable after the failure.
  tooLong.LengthField = kMaxSampleFrames;
  module.Instruments[0].Samples.push_back(tooLong);
  LoadedSong loaded = LoadModule(module);
  EXPECT_FALSE(loaded.Loaded());
  const XmSample& first = SampleOf(loaded, 0, 0);
  EXPECT_EQ(first.Data[3], 30 * 256);
}

TEST(LoadSongLimits, FailsWhenTheArenaRunsOut) {
  Module module = BasicModule();
  module.Channels = 32;
  module.Patterns.assign(4, {});  // 4 x 64 x 32 cells of 5 bytes: 40 KiB
  module.Orders = {0, 1, 2, 3};
  // 200000 frames of two bytes take 400000 bytes. That is more than the 300 KiB limit (307200
  // bytes), but together with the 40960 bytes of cells it fits into the 1 MiB used at the end.
  module.Instruments[0].Samples = {Sample::Pcm16(std::vector<int16_t>(200000))};
  // Each limit cuts at a different allocation: main block, cells, sample.
  for (size_t limit : {size_t{4096}, size_t{32} << 10, size_t{300} << 10}) {
    LoadedSong loaded = LoadModule(module, limit);
    EXPECT_FALSE(loaded.Loaded()) << limit;
    EXPECT_EQ(loaded.Player().LoadRefusal.Reason, LoadRefusalReason::OutOfMemory) << limit;
    // An allocation that does not fit must fail without being counted, so the total taken stays
    // within the limit even after the failure.
    EXPECT_LE(loaded.Player().PlayerHeap.Taken, limit);
  }
  EXPECT_TRUE(LoadModule(module, size_t{1} << 20).Loaded());
}

// The numbers in a text come from the refusal's own fields, with instrument and sample printed as
// stored, already counted from 1. The 256 MB is fixed wording, since that refusal carries no
// value.
TEST(LoadSongLimits, RefusalsReadAsOneLineEach) {
  // What the tools print for a module they turn down.
  const struct {
    LoadRefusal refusal;
    const char* text;
  } cases[] = {
      {{LoadRefusalReason::None, 0, 0, 0}, ""},
      {{LoadRefusalReason::NoPatterns, 0, 0, 0}, "the module has no patterns"},
      {{LoadRefusalReason::SongLength, 0, 0, 257}, "the song length is 257; the player takes 1 to 256 orders"},
      {{LoadRefusalReason::ChannelCount, 0, 0, 65}, "the module has 65 channels; the player takes 1 to 64"},
      {{LoadRefusalReason::OutOfMemory, 0, 0, 0}, "the module needs more memory than the player gives a song (256 MB)"},
      {{LoadRefusalReason::TooManySamples, 5, 0, 23}, "instrument 5 has 23 samples; the player takes at most 16"},
      {{LoadRefusalReason::SampleHeaderSize, 2, 0, 41},
       "instrument 2 gives its sample headers 41 bytes; the player takes at most 40"},
      {{LoadRefusalReason::SampleTooLong, 3, 4, 4194304},
       "instrument 3 sample 4 has 4194304 frames; the player takes fewer than 4194304"},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadRefusalText(c.refusal), c.text);
}

TEST(LoadSongLimits, AHugeClaimedSampleNeverTakesMoreThanTheLimit) {
  // Sixteen samples of nearly 4 Mi frames each in a file of a few hundred
  // bytes: the arena's bound stops the load long before the machine is hurt.
  Module module = BasicModule();
  Sample big = Sample::Pcm8({});
  // One frame below the limit passes the length check, which leaves memory as the reason to stop.
  // Decoded to two bytes a frame, such a sample takes almost 8 MiB, so at most three fit into 32
  // MiB beside the rest of the song, while sixteen would need about 128 MiB.
  big.LengthField = kMaxSampleFrames - 1;
  module.Instruments[0].Samples.assign(16, big);
  const size_t limit = size_t{32} << 20;
  LoadedSong loaded = LoadModule(module, limit);
  EXPECT_FALSE(loaded.Loaded());
  EXPECT_LE(loaded.Player().PlayerHeap.Taken, limit);
}

}  // namespace
