// The envelope step: the volume and panning envelopes tick by tick, with
// sustain and loops, and the fade-out of a released note.

#include "player/sequencer/envelope_step.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "fresh_channel.h"
#include "player/channel_records.h"
#include "player/song_model.h"

namespace {

// Steps a channel through hand-built envelopes and checks the output after each tick. The volume
// tests build an instrument with VolumeEnvelope and compare the run that VolumeOutputs records;
// others step a channel themselves to see its tick, flags or fade. Progress lives in the channel,
// so one run keeps one channel, while the instrument is only read.
XmInstrument VolumeEnvelope(std::initializer_list<EnvelopePoint> points, uint8_t type,
                            uint8_t sustain = 0, uint8_t loopStart = 0, uint8_t loopEnd = 0) {
  XmInstrument instrument{};
  uint8_t n = 0;
  for (EnvelopePoint p : points) instrument.VolumeEnvelope[n++] = p;
  instrument.VolumePointCount = n;
  instrument.VolumeType = type;
  instrument.VolumeSustain = sustain;
  instrument.VolumeLoopStart = loopStart;
  instrument.VolumeLoopEnd = loopEnd;
  return instrument;
}

// The volume envelope's output over `ticks` ticks, releasing the note
// before tick `releaseAt`.
std::vector<int32_t> VolumeOutputs(const XmInstrument& instrument, int ticks, int releaseAt = -1) {
  MusicChannel channel = FreshChannel();
  std::vector<int32_t> out;
  for (int t = 0; t < ticks; ++t) {
    // Set before the step, so tick `releaseAt` itself already runs released; the default -1
    // matches no tick.
    if (t == releaseAt) channel.Envelopes.KeyOff = 1;
    StepEnvelope(channel, instrument, FlagVolume);
    out.push_back(channel.VolEnvVolume);
  }
  return out;
}

using Outputs = std::vector<int32_t>;

// 64 falls to 0 over 10 ticks, 6.4 a tick, and the output drops the fraction: 57.6 gives 57 and
// 51.2 gives 51.
TEST(Envelope, FallsInFixedPointStepsAndLandsOnThePoint) {
  XmInstrument instrument = VolumeEnvelope({{0, 64}, {10, 0}}, EnvelopeOn);
  EXPECT_EQ(VolumeOutputs(instrument, 14), (Outputs{64, 57, 51, 44, 38, 32, 25, 19, 12, 6, 0, 0, 0, 0}));
  MusicChannel channel = FreshChannel();
  // The first step outputs the point at tick 0, so arriving at tick 10 takes 11 steps.
  for (int t = 0; t < 11; ++t) StepEnvelope(channel, instrument, FlagVolume);
  EXPECT_TRUE(channel.Envelopes.Volume.Done);
  EXPECT_EQ(channel.UpdateFlags, FlagVolume);
}

TEST(Envelope, SustainHoldsWithTheTickFrozenUntilRelease) {
  XmInstrument instrument =
      VolumeEnvelope({{0, 0}, {4, 64}, {8, 32}}, EnvelopeOn | EnvelopeSustain, 1);
  EXPECT_EQ(VolumeOutputs(instrument, 8), (Outputs{0, 16, 32, 48, 64, 64, 64, 64}));
  // Released at tick 7: the hold is passed and the segment to point 2 runs.
  EXPECT_EQ(VolumeOutputs(instrument, 12, 7), (Outputs{0, 16, 32, 48, 64, 64, 64, 64, 56, 48, 40, 32}));
  MusicChannel channel = FreshChannel();
  // Five steps reach sustain point 1 at tick 4; the two after them must leave the count there.
  for (int t = 0; t < 7; ++t) StepEnvelope(channel, instrument, FlagVolume);
  EXPECT_EQ(channel.Envelopes.Volume.Tick, 4);
}

// The loop spans points 1 and 2, ticks 4 to 8. Arriving at tick 8 outputs 64 from point 1 instead
// of 32 from point 2, so the cycle is four ticks long.
TEST(Envelope, LoopJumpsBackAndKeepsRunningAfterRelease) {
  XmInstrument instrument =
      VolumeEnvelope({{0, 0}, {4, 64}, {8, 32}}, EnvelopeOn | EnvelopeLoop, 0, 1, 2);
  const Outputs oneLoop{0, 16, 32, 48, 64, 56, 48, 40, 64, 56, 48, 40, 64};
  EXPECT_EQ(VolumeOutputs(instrument, 13), oneLoop);
  EXPECT_EQ(VolumeOutputs(instrument, 13, 3), oneLoop);
}

// Point 2 is both sustain point and loop end, and the held note runs exactly like the plain loop.
TEST(Envelope, SustainAtTheLoopEndDoesNotHold) {
  XmInstrument instrument = VolumeEnvelope({{0, 0}, {4, 64}, {8, 32}},
                                           EnvelopeOn | EnvelopeSustain | EnvelopeLoop, 2, 1, 2);
  EXPECT_EQ(VolumeOutputs(instrument, 13), (Outputs{0, 16, 32, 48, 64, 56, 48, 40, 64, 56, 48, 40, 64}));
}

// Points 0 and 1 share tick 0. Point 2 is not reached either: the sixth output is still 40 where
// it would have given 0.
TEST(Envelope, PointAtTheSameTickIsNeverReached) {
  XmInstrument instrument = VolumeEnvelope({{0, 40}, {0, 10}, {5, 0}}, EnvelopeOn);
  EXPECT_EQ(VolumeOutputs(instrument, 6), (Outputs{40, 40, 40, 40, 40, 40}));
}

TEST(Envelope, PanningEnvelopeUsesItsOwnState) {
  XmInstrument instrument{};
  instrument.PanningEnvelope[0] = {0, 32};
  instrument.PanningEnvelope[1] = {2, 64};
  instrument.PanningPointCount = 2;
  instrument.PanningType = EnvelopeOn;
  MusicChannel channel = FreshChannel();
  Outputs out;
  for (int t = 0; t < 3; ++t) {
    StepEnvelope(channel, instrument, FlagPanning);
    out.push_back(channel.PanEnvPanning);
  }
  EXPECT_EQ(out, (Outputs{32, 48, 64}));
  EXPECT_EQ(channel.VolEnvVolume, 64);
  EXPECT_EQ(channel.UpdateFlags, FlagPanning);
}

TEST(Envelope, LoopPointsPastTheUsedPointsAreIgnored) {
  // Such points are never followed out of the envelope: the loop is
  // dropped and the envelope runs to its last point.
  XmInstrument instrument =
      VolumeEnvelope({{0, 0}, {2, 64}}, EnvelopeOn | EnvelopeLoop, 0, 200, 1);
  EXPECT_EQ(VolumeOutputs(instrument, 4), (Outputs{0, 32, 64, 64}));
}

TEST(FadeOut, ReleasedNoteWithoutEnvelopeIsCutAtTheRow) {
  XmInstrument instrument{};
  instrument.FadeOutStep = 1000;
  MusicChannel channel = FreshChannel();
  channel.Envelopes.KeyOff = 1;
  StepEnvelopesAndFadeOut(channel, instrument, false);
  EXPECT_EQ(channel.VolEnvVolume, 64);  // only the row start cuts it
  EXPECT_EQ(channel.UpdateFlags, FlagVolume);
  StepEnvelopesAndFadeOut(channel, instrument, true);
  EXPECT_EQ(channel.VolEnvVolume, 0);
  // Both calls took 1000 off, though only the second was a row start.
  EXPECT_EQ(channel.FadeOut, 65536 - 2000);
}

TEST(FadeOut, ReleasedNoteWithEnvelopeFadesByItsStepDownToZero) {
  struct Case {
    uint16_t step;
    int ticks;
    int32_t fade;
  };
  // A full fade is 65536. Sixteen steps of 4096 reach exactly 0 and the 17th must stay there; one
  // step of 65535 leaves 1, and the next stops at 0 instead of going negative.
  for (Case c : {Case{0, 100, 65536}, Case{4096, 3, 65536 - 3 * 4096}, Case{4096, 17, 0},
                 Case{65535, 2, 0}}) {
    XmInstrument instrument = VolumeEnvelope({{0, 64}, {100, 64}}, EnvelopeOn);
    instrument.FadeOutStep = c.step;
    MusicChannel channel = FreshChannel();
    channel.Envelopes.KeyOff = 1;
    for (int t = 0; t < c.ticks; ++t) StepEnvelopesAndFadeOut(channel, instrument, t == 0);
    EXPECT_EQ(channel.FadeOut, c.fade) << "step " << c.step << ", " << c.ticks << " ticks";
    // The fade is kept apart from the envelope output, which stays at 64 even at fade 0.
    EXPECT_EQ(channel.VolEnvVolume, 64);
  }
}

}  // namespace
