// The channel update: auto-vibrato, volume, panning, pitch and the voice
// switch at a new note.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "fresh_channel.h"
#include "player/channel_records.h"
#include "player/sequencer/channel_update.h"
#include "player/song_model.h"

namespace {

using Outputs = std::vector<int32_t>;

// One song channel with its voice pair, for UpdateChannel.
struct Channel {
  std::vector<MixVoice> voices = std::vector<MixVoice>(2);
  MusicChannel channel = FreshChannel();
  XmSong song{};
  XmInstrument instrument{};

  explicit Channel(uint16_t flags = kLinearFrequencyFlag) {
    song.ChannelCount = 1;
    song.Voices = voices.data();
    song.GlobalVolume = 64;
    song.Flags = flags;
    channel.Voice = &voices[0];
    voices[0].StepWhole = 1;
    channel.Volume = 64;
    channel.Panning = 128;
  }
  MixVoice& voice() { return *channel.Voice; }
  void Update(uint8_t flags, const XmSample* sample = nullptr) {
    channel.UpdateFlags = flags;
    UpdateChannel(song, channel, sample, instrument);
  }
};

TEST(AutoVibrato, SweepRampsTheDepthIn) {
  Channel c;
  c.instrument.VibratoType = 1;  // square: 64 while the position is below 128
  c.instrument.VibratoSweep = 4;
  c.instrument.VibratoDepth = 8;
  c.instrument.VibratoRate = 1;
  Outputs offsets;
  for (int t = 0; t < 7; ++t) {
    c.channel.PeriodOffset = 0;
    c.Update(0);
    offsets.push_back(c.channel.PeriodOffset);
    EXPECT_TRUE(c.channel.UpdateFlags & FlagPitch);
  }
  EXPECT_EQ(offsets, (Outputs{0, 2, 4, 6, 8, 8, 8}));
  EXPECT_EQ(c.channel.Envelopes.AutoVibSweep, 4);
  EXPECT_EQ(c.channel.Envelopes.AutoVibPos, 7);
}

TEST(AutoVibrato, WaveformsOverOnePeriod) {
  struct Case {
    uint8_t type;
    int position;
    int32_t offset;  // depth 64 without sweep: the offset is the wave value
  };
  const Case cases[] = {{0, 0, 0},     {0, 64, 64},   {0, 32, 45},    {0, 192, -64}, {0, 160, -45},
                        {1, 127, 64},  {1, 128, -64}, {2, 0, 0},      {2, 1, -1},    {2, 127, -64},
                        {2, 128, 64},  {2, 255, 0},   {3, 1, 0},      {3, 128, 64},  {3, 129, -64},
                        {3, 255, -1},  {7, 64, 32}};
  for (const Case& k : cases) {
    Channel c;
    c.instrument.VibratoType = k.type;
    c.instrument.VibratoDepth = 64;
    c.channel.Envelopes.AutoVibPos = k.position;
    c.Update(0);
    EXPECT_EQ(c.channel.PeriodOffset, k.offset) << "type " << int(k.type) << " at " << k.position;
  }
}

TEST(AutoVibrato, PositionWrapsAt256) {
  Channel c;
  c.instrument.VibratoRate = 200;
  c.channel.Envelopes.AutoVibPos = 100;
  c.Update(0);
  EXPECT_EQ(c.channel.Envelopes.AutoVibPos, 44);
}

TEST(ChannelVolume, FinalVolumeAndSideVolumes) {
  struct Case {
    int32_t volume, offset, envelope, fade, global, panning;
    int32_t finalVolume, right, left;
  };
  const Case cases[] = {
      {64, 0, 64, 65536, 64, 128, 128, 64, 63},      // 127.5 rounds to even 128
      {64, 20, 64, 65536, 64, 128, 167, 83, 83},     // tremolo may exceed the range
      {0, -20, 64, 65536, 64, 128, -40, -20, -19},   // ... and go negative
      {99, 0, 64, 65536, 64, 0, 128, 0, 128},        // volume clamped to 64 first
      {32, 0, 64, 65536, 64, 255, 64, 64, 0},
      {64, 0, 32, 32768, 32, 128, 16, 8, 7},
      {64, 0, 0, 65536, 64, 128, 0, 0, 0},
  };
  for (const Case& k : cases) {
    Channel c;
    c.channel.Volume = k.volume;
    c.channel.VolumeOffset = k.offset;
    c.channel.VolEnvVolume = k.envelope;
    c.channel.FadeOut = k.fade;
    c.song.GlobalVolume = k.global;
    c.channel.Panning = k.panning;
    c.Update(FlagVolume | FlagPanning);
    EXPECT_EQ(c.voice().FinalVolume, k.finalVolume) << "volume " << k.volume << " + " << k.offset;
    EXPECT_EQ(c.voice().TargetRight, k.right) << "volume " << k.volume << " + " << k.offset;
    EXPECT_EQ(c.voice().TargetLeft, k.left) << "volume " << k.volume << " + " << k.offset;
    EXPECT_EQ(c.channel.Volume, std::min(k.volume, 64));
  }
}

TEST(ChannelVolume, VolumeFlagUsesTheVoicesCurrentPanning) {
  Channel c;
  c.voice().FinalPanning = 255;
  c.Update(FlagVolume);
  EXPECT_EQ(c.voice().TargetRight, 128);
  EXPECT_EQ(c.voice().TargetLeft, 0);
  EXPECT_EQ(c.voice().FinalPanning, 255);
}

TEST(ChannelPanning, EnvelopeMovesThePanningMostAtTheCentre) {
  struct Case {
    int32_t panning, envelope, finalPanning;
  };
  const Case cases[] = {{0, 64, 0},     {255, 0, 255},   {128, 33, 132}, {128, 64, 255},
                        {128, 0, 0},    {64, 48, 96},    {200, 0, 168},  {16, 0, 16},
                        {250, 64, 250}, {128, 32, 128}};
  for (const Case& k : cases) {
    Channel c;
    c.channel.Panning = k.panning;
    c.channel.PanEnvPanning = k.envelope;
    c.Update(FlagVolume | FlagPanning);
    EXPECT_EQ(c.voice().FinalPanning, k.finalPanning) << k.panning << " with envelope " << k.envelope;
    EXPECT_EQ(c.voice().TargetRight, 128 * k.finalPanning / 255);
    EXPECT_EQ(c.voice().TargetLeft, k.finalPanning == 255 ? 0 : 128 * (255 - k.finalPanning) / 255);
  }
}

struct PitchCase {
  uint16_t flags;
  int32_t period, offset;
  int64_t frequency;
};

// The 32.32 step that plays `frequency` at 48000 frames per second.
uint64_t StepOf(int64_t frequency) {
  return (static_cast<uint64_t>(frequency / 48000) << 32) |
         ((static_cast<uint64_t>(frequency % 48000) << 32) / 48000);
}
uint64_t StepOf(const MixVoice& v) { return (uint64_t{v.StepWhole} << 32) | v.StepFraction; }

TEST(ChannelPitch, FrequenciesOfLinearAndAmigaPeriods) {
  const PitchCase cases[] = {
      {kLinearFrequencyFlag, 4608, 0, 8363},   // C-4
      {kLinearFrequencyFlag, 3840, 0, 16726},  // C-5
      {kLinearFrequencyFlag, 5376, 0, 4181},   // C-3: 4181.4999 with the float 1/768
      {kLinearFrequencyFlag, 3607, 0, 20641},  // 20640.50006, not 20640.4995
      {kLinearFrequencyFlag, 4672, 64, 8363},  // the offset raises the pitch here
      {kLinearFrequencyFlag, 4608, 64, 8860},
      {kLinearFrequencyFlag, -8000, 0, 100},   // far too high
      {kLinearFrequencyFlag, 15000, 0, 100},   // far too low
      {0, 1712, 0, 8362},                      // C-4 in Amiga periods
      {0, 1700, 12, 8362},                     // the offset adds to the period
      {0, 856, 0, 16725},                     // truncated, not rounded
      {0, 17, 0, 100},                         // 842179 Hz is too high: a deep tone
      {0, 19, 0, 753529},
      {0, -1712, 0, 100},
  };
  for (const PitchCase& k : cases) {
    Channel c(k.flags);
    c.channel.Period = k.period;
    c.channel.PeriodOffset = k.offset;
    c.Update(FlagPitch);
    EXPECT_EQ(StepOf(c.voice()), StepOf(k.frequency))
        << (k.flags ? "linear " : "Amiga ") << k.period << " + " << k.offset;
  }
}

TEST(ChannelPitch, LinearFrequencyMatchesAnExtendedPrecisionReference) {
  // The player computes its own power of two so that every build agrees;
  // over every pitch a song can reach it rounds as extended precision does.
  const long double octavesPerUnit = 1.0f / 768.0f;
  for (int32_t pitch = -6000; pitch <= 9000; ++pitch) {
    if (pitch == 4608) continue;  // period 0 keeps the step
    long double exact = 8363.0L * std::exp2l(pitch * octavesPerUnit);
    int64_t expected = std::llrint(exact);
    if (expected < 100 || expected > 768000) expected = 100;
    Channel c;
    c.channel.Period = 4608 - pitch;
    c.Update(FlagPitch);
    ASSERT_EQ(StepOf(c.voice()), StepOf(expected)) << "pitch " << pitch;
  }
}

TEST(ChannelPitch, StepIsFrequencyOver48000InFixedPoint) {
  Channel c(0);
  c.channel.Period = 1712;
  c.Update(FlagPitch);
  EXPECT_EQ(c.voice().StepWhole, 0u);
  EXPECT_EQ(c.voice().StepFraction, static_cast<uint32_t>((uint64_t{8362} << 32) / 48000));
  c.channel.Period = 19;  // 753529 Hz: 15 whole frames and a fraction
  c.Update(FlagPitch);
  EXPECT_EQ(c.voice().StepWhole, 15u);
  EXPECT_EQ(c.voice().StepFraction, static_cast<uint32_t>((uint64_t{753529 % 48000} << 32) / 48000));
}

TEST(ChannelPitch, ZeroPeriodSumKeepsTheStep) {
  for (uint16_t flags : {uint16_t{0}, kLinearFrequencyFlag}) {
    Channel c(flags);
    c.voice().StepWhole = 3;
    c.voice().StepFraction = 77;
    c.channel.Period = 40;
    c.channel.PeriodOffset = -40;
    c.Update(FlagPitch);
    EXPECT_EQ(c.voice().StepWhole, 3u);
    EXPECT_EQ(c.voice().StepFraction, 77u);
  }
}

TEST(VoiceSwitch, NewNoteOnASoundingVoiceMovesToThePartner) {
  XmSample first{}, second{};
  Channel c;
  c.Update(FlagStart | FlagVolume | FlagPanning | FlagPitch, &first);
  ASSERT_EQ(c.channel.Voice, &c.voices[0]);
  c.voices[0].Position = 500;
  c.voices[0].CurrentLeft = c.voices[0].CurrentRight = 60;
  c.voices[0].RampFramesLeft = 20;
  c.voices[0].StartOffset = 300;  // a sample offset for the next note

  c.Update(FlagStart | FlagVolume | FlagPitch, &second);
  MixVoice& old = c.voices[0];
  MixVoice& fresh = c.voices[1];
  EXPECT_EQ(c.channel.Voice, &fresh);
  // The old note fades out where it is.
  EXPECT_EQ(old.Sample, &first);
  EXPECT_EQ(old.Position, 500u);
  EXPECT_EQ(old.CurrentLeft, 60);
  EXPECT_EQ(old.FinalVolume, 0);
  EXPECT_EQ(old.TargetLeft, 0);
  EXPECT_EQ(old.TargetRight, 0);
  // The new one starts from silence at the offset, with the copied panning.
  EXPECT_EQ(fresh.Sample, &second);
  EXPECT_EQ(fresh.Position, 300u);
  EXPECT_EQ(fresh.StartOffset, 0);
  EXPECT_EQ(fresh.CurrentLeft, 0);
  EXPECT_EQ(fresh.RampFramesLeft, 0);
  EXPECT_EQ(fresh.FinalPanning, 128);
  EXPECT_EQ(fresh.FinalVolume, 128);

  // A third note goes back to the first voice of the pair.
  c.Update(FlagStart, &first);
  EXPECT_EQ(c.channel.Voice, &c.voices[0]);
  EXPECT_EQ(c.voices[1].TargetLeft, 0);
}

// The partner takes over the sounding voice's step and ramp memory, so a
// ramp that was running goes on from where it was; the play position, its
// direction and the gains reached so far start afresh.
TEST(VoiceSwitch, PartnerTakesOverStepAndRampMemoryAndStartsItsOwnPlay) {
  XmSample first{}, second{};
  Channel c;
  c.Update(FlagStart, &first);
  MixVoice& old = c.voices[0];
  old.StepWhole = 3;
  old.StepFraction = 5;
  old.RampTargetLeft = 7;
  old.RampTargetRight = 8;
  old.RampStepLeft = 0.5f;
  old.RampStepRight = -0.25f;
  old.PositionFraction = 99;
  old.CurrentRight = 12;
  old.Backward = 1;

  c.Update(FlagStart, &second);
  const MixVoice& fresh = c.voices[1];
  ASSERT_EQ(c.channel.Voice, &fresh);
  EXPECT_EQ(fresh.StepWhole, 3u);
  EXPECT_EQ(fresh.StepFraction, 5u);
  EXPECT_EQ(fresh.RampTargetLeft, 7);
  EXPECT_EQ(fresh.RampTargetRight, 8);
  EXPECT_EQ(fresh.RampStepLeft, 0.5f);
  EXPECT_EQ(fresh.RampStepRight, -0.25f);
  EXPECT_EQ(fresh.Sample, &second);
  EXPECT_EQ(fresh.PositionFraction, 0u);
  EXPECT_EQ(fresh.CurrentRight, 0);
  EXPECT_EQ(fresh.Backward, 0);
  // The old voice keeps what it plays.
  EXPECT_EQ(old.PositionFraction, 99u);
  EXPECT_EQ(old.Backward, 1);
}

TEST(VoiceSwitch, IdleVoiceIsReusedInPlace) {
  XmSample sample{};
  Channel c;
  c.voices[0].Backward = 1;
  c.voices[0].PositionFraction = 99;
  c.Update(FlagStart, &sample);
  EXPECT_EQ(c.channel.Voice, &c.voices[0]);
  EXPECT_EQ(c.voices[0].Sample, &sample);
  EXPECT_EQ(c.voices[0].Backward, 0);
  EXPECT_EQ(c.voices[0].PositionFraction, 0u);
  EXPECT_EQ(c.voices[1].Sample, nullptr);
}

TEST(VoiceSwitch, SecondChannelSwitchesWithinItsOwnPair) {
  XmSample sample{};
  std::vector<MixVoice> voices(4);
  XmSong song{};
  song.ChannelCount = 2;
  song.Voices = voices.data();
  MusicChannel channel = FreshChannel();
  channel.Voice = &voices[3];
  voices[3].Sample = &sample;
  channel.UpdateFlags = FlagStart;
  UpdateChannel(song, channel, &sample, XmInstrument{});
  EXPECT_EQ(channel.Voice, &voices[2]);
}

}  // namespace
