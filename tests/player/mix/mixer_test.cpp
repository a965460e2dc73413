// The voice mixer: interpolation, gain ramps, loop rules and run edges.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "player/channel_records.h"
#include "player/mix/mixer.h"
#include "player/song_model.h"

namespace {

constexpr uint32_t kFracHalf = 0x80000000u;

// A sample with its frames and guard frames, owned by the test.
struct TestSample {
  std::vector<int16_t> frames;
  XmSample sample{};

  TestSample(std::vector<int16_t> data, uint8_t loopType, int32_t loopStart, int32_t loopLength)
      : frames(std::move(data)) {
    sample.Length = static_cast<int32_t>(frames.size());
    sample.LoopType = loopType;
    sample.LoopStart = loopStart;
    sample.LoopLength = loopLength;
    frames.resize(frames.size() + kGuardFrames, 0);
    sample.Data = frames.data();
  }
  // An unlooped sample of `length` frames of a constant value.
  static TestSample Constant(int32_t length, int16_t value) {
    return TestSample(std::vector<int16_t>(static_cast<size_t>(length), value), LoopNone, 0, length);
  }
};

// A one-channel song whose first voice the test sets up.
struct OneVoice {
  std::vector<MixVoice> voices = std::vector<MixVoice>(2);
  XmSong song{};
  std::vector<float> mix = std::vector<float>(2048, 0.0f);

  OneVoice() {
    song.ChannelCount = 1;
    song.Voices = voices.data();
  }
  MixVoice& voice() { return voices[0]; }
  void Play(const XmSample& sample, uint32_t position, uint32_t stepWhole, uint32_t stepFraction,
            int32_t volume) {
    MixVoice& v = voice();
    v.Sample = &sample;
    v.Position = position;
    v.StepWhole = stepWhole;
    v.StepFraction = stepFraction;
    v.TargetLeft = v.TargetRight = v.CurrentLeft = v.CurrentRight = volume;
  }
  void Mix(uint32_t first, uint32_t count) { MixVoices(song, mix.data(), first, count); }
  float Left(uint32_t frame) const { return mix[2 * frame]; }
  float Right(uint32_t frame) const { return mix[2 * frame + 1]; }
};

TEST(MixerInterpolation, LinearBetweenFramesAtUnityGain) {
  TestSample s({0, 1000, 3000, 3000}, LoopNone, 0, 4);
  OneVoice f;
  f.Play(s.sample, 0, 0, kFracHalf, 255);
  f.Mix(0, 5);
  const float expected[] = {0, 500, 1000, 2000, 3000};
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(f.Left(i), expected[i]) << "frame " << i;
    EXPECT_FLOAT_EQ(f.Right(i), expected[i]) << "frame " << i;
  }
}

TEST(MixerInterpolation, AddsIntoTheStretchOnly) {
  TestSample s = TestSample::Constant(4000, 1000);
  OneVoice f;
  std::fill(f.mix.begin(), f.mix.end(), 1.0f);
  f.Play(s.sample, 0, 1, 0, 255);
  f.Mix(10, 7);
  EXPECT_EQ(f.Left(9), 1.0f);
  for (uint32_t i = 10; i < 17; ++i) EXPECT_EQ(f.Left(i), 1001.0f) << "frame " << i;
  EXPECT_EQ(f.Left(17), 1.0f);
  EXPECT_EQ(f.voice().Position, 7u);
}

TEST(MixerRamp, NewNoteFadesInOver139FramesToExactTargets) {
  TestSample s = TestSample::Constant(4000, 1000);
  OneVoice f;
  f.Play(s.sample, 0, 1, 0, 0);
  f.voice().TargetLeft = 200;
  f.voice().TargetRight = 100;
  f.Mix(0, 300);
  EXPECT_EQ(f.Left(0), 0.0f);
  EXPECT_NEAR(f.Left(138), 1000.0f * 138 * 200 / 35445, 0.05);
  EXPECT_NEAR(f.Right(138), 1000.0f * 138 * 100 / 35445, 0.05);
  // After the ramp the gains are exactly the targets / 255.
  EXPECT_EQ(f.Left(139), 1000.0f * (200.0f / 255.0f));
  EXPECT_EQ(f.Right(299), 1000.0f * (100.0f / 255.0f));
  EXPECT_EQ(f.voice().CurrentLeft, 200);
  EXPECT_EQ(f.voice().CurrentRight, 100);
  EXPECT_EQ(f.voice().RampFramesLeft, 0);
  EXPECT_EQ(f.voice().RampStepLeft, 0.0f);
}

TEST(MixerRamp, RampSpansStretchesAndRestartsFromTheVolumeReached) {
  TestSample s = TestSample::Constant(4000, 1000);
  OneVoice f;
  f.Play(s.sample, 0, 1, 0, 0);
  f.voice().TargetLeft = 200;
  f.Mix(0, 50);
  EXPECT_EQ(f.voice().RampFramesLeft, 89);
  EXPECT_EQ(f.voice().CurrentLeft, 72);  // 50 x 200 / 139 = 71.9, rounded
  EXPECT_EQ(f.voice().RampStepRight, 0.0f);

  // A changed target starts a fresh ramp of 139 frames from 72; the right
  // side, unchanged and already at its target, keeps step 0.
  f.voice().TargetLeft = 100;
  f.Mix(50, 100);
  EXPECT_EQ(f.voice().RampFramesLeft, 39);
  EXPECT_FLOAT_EQ(f.voice().RampStepLeft, 28.0f / 35445.0f);
  EXPECT_EQ(f.voice().RampStepRight, 0.0f);
  for (uint32_t i = 0; i < 150; ++i) EXPECT_EQ(f.Right(i), 0.0f);
  f.Mix(150, 39);
  EXPECT_EQ(f.voice().CurrentLeft, 100);
  EXPECT_EQ(f.voice().RampFramesLeft, 0);
}

TEST(MixerRamp, SilentVoiceAdvancesExactlyLikeAMixedOne) {
  // A voice left at gain 0 is moved on without mixing; its position must be
  // the one that frame-by-frame stepping would give, loops included.
  TestSample s({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, LoopPingPong, 3, 7);
  std::vector<MixVoice> voices(2);
  XmSong song{};
  song.ChannelCount = 1;
  song.Voices = voices.data();
  for (MixVoice& v : voices) {
    v.Sample = &s.sample;
    v.StepWhole = 1;
    v.StepFraction = 0x3456789Au;
  }
  voices[1].TargetLeft = voices[1].CurrentLeft = 255;
  std::vector<float> mix(2048, 0.0f);
  for (uint32_t stretch = 0; stretch < 20; ++stretch) MixVoices(song, mix.data(), 0, 97);
  EXPECT_EQ(voices[0].Position, voices[1].Position);
  EXPECT_EQ(voices[0].PositionFraction, voices[1].PositionFraction);
  EXPECT_EQ(voices[0].Backward, voices[1].Backward);
}

// Where a voice ends up after one stretch, for the loop rules.
struct LoopCase {
  const char* name;
  uint8_t loopType;
  int32_t length, loopStart, loopLength;
  uint32_t position, stepWhole, stepFraction;
  uint8_t backward;
  uint32_t frames;
  bool playing;
  uint32_t endPosition;
  uint8_t endBackward;
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class MixerLoop : public testing::TestWithParam<LoopCase> {};

TEST_P(MixerLoop, EndsAtThePositionTheLoopRuleGives) {
  const LoopCase& c = GetParam();
  TestSample s(std::vector<int16_t>(static_cast<size_t>(c.length), 100), c.loopType, c.loopStart,
               c.loopLength);
  OneVoice f;
  f.Play(s.sample, c.position, c.stepWhole, c.stepFraction, 255);
  f.voice().Backward = c.backward;
  f.Mix(0, c.frames);
  EXPECT_EQ(f.voice().Sample != nullptr, c.playing);
  EXPECT_EQ(f.voice().Position, c.endPosition);
  EXPECT_EQ(f.voice().Backward, c.endBackward);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MixerLoop,
    testing::Values(
        // Position 10, step 0.5, end point 12: four frames, then back to 4.
        LoopCase{"ForwardWrap", LoopForward, 20, 4, 8, 10, 0, kFracHalf, 0, 4, true, 4, 0},
        // Beyond the loop end the sample's end counts; 125 comes back to 105.
        LoopCase{"ForwardOvershootByRemainder", LoopForward, 125, 100, 10, 120, 1, 0, 0, 5, true, 105, 0},
        LoopCase{"PingPongAtEnd", LoopPingPong, 120, 100, 10, 106, 6, 0, 0, 1, true, 108, 1},
        LoopCase{"PingPongAtStart", LoopPingPong, 120, 100, 10, 104, 6, 0, 1, 1, true, 102, 0},
        // 105 + 37 = 142 mirrors to 78, 122, 98 and finally 102 going forward.
        LoopCase{"PingPongStepLargerThanLoop", LoopPingPong, 150, 100, 10, 105, 37, 0, 0, 1, true, 102, 0},
        LoopCase{"UnloopedStopsAtEnd", LoopNone, 8, 0, 8, 0, 1, 0, 0, 100, false, 0, 0},
        LoopCase{"LoopType3StopsAtLoopEnd", 3, 100, 10, 20, 0, 1, 0, 0, 100, false, 0, 0},
        // Exactly on the end point: a run of no frames, and the rule at once.
        LoopCase{"OnEndPointStopsAtOnce", LoopNone, 8, 0, 8, 8, 1, 0, 0, 10, false, 0, 0},
        // Already past its end: adds nothing and is left as it is.
        LoopCase{"BeyondEndLeftAlone", LoopNone, 8, 0, 8, 20, 1, 0, 0, 10, true, 20, 0}),
    [](const testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

TEST(MixerEdges, RunsNeverReadBeforeTheFirstFrameNorLeaveTheLoop) {
  // Run lengths come from a division of shifted numbers; whatever the step
  // and position, a loop from frame 0 must never read the memory before the
  // sample, and the position must stay on the sample. The frames are silent
  // and the word before them is loud, so any such read would be heard.
  std::mt19937_64 random(20261222);
  for (int trial = 0; trial < 1000; ++trial) {
    int32_t length = 2 + static_cast<int32_t>(random() % 40);
    std::vector<int16_t> frames(static_cast<size_t>(length) + 1 + kGuardFrames, 0);
    frames[0] = 0x7777;
    XmSample sample{};
    sample.Length = length;
    sample.LoopLength = length;
    sample.LoopType = (trial & 1) ? LoopPingPong : LoopForward;
    sample.Data = frames.data() + 1;
    OneVoice f;
    f.Play(sample, static_cast<uint32_t>(random() % static_cast<uint64_t>(length)),
           static_cast<uint32_t>(random() % 3), static_cast<uint32_t>(random()), 255);
    f.voice().PositionFraction = (trial & 2) ? 0xFFFFFFF0u : static_cast<uint32_t>(random());
    for (int stretch = 0; stretch < 10; ++stretch) {
      std::fill(f.mix.begin(), f.mix.end(), 0.0f);
      f.Mix(0, 1024);
      ASSERT_EQ(*std::max_element(f.mix.begin(), f.mix.end()), 0.0f) << "trial " << trial;
      ASSERT_LE(f.voice().Position, static_cast<uint32_t>(length)) << "trial " << trial;
      ASSERT_NE(f.voice().Sample, nullptr);
    }
  }
}

TEST(MixerEdges, ZeroLengthSampleStopsWithoutSound) {
  TestSample s({}, LoopNone, 0, 0);
  OneVoice f;
  f.Play(s.sample, 0, 1, 0, 0);
  f.voice().TargetLeft = f.voice().TargetRight = 255;
  f.Mix(0, 1024);
  EXPECT_EQ(f.voice().Sample, nullptr);
  for (float v : f.mix) ASSERT_EQ(v, 0.0f);
  EXPECT_EQ(f.voice().CurrentLeft, 0);
}

TEST(MixerEdges, VoiceBeyondItsEndKeepsItsRampUnstarted) {
  TestSample s = TestSample::Constant(8, 1000);
  OneVoice f;
  f.Play(s.sample, 20, 1, 0, 0);
  f.voice().TargetLeft = 255;
  f.Mix(0, 200);
  for (float v : f.mix) ASSERT_EQ(v, 0.0f);
  EXPECT_EQ(f.voice().CurrentLeft, 0);
  EXPECT_EQ(f.voice().RampFramesLeft, 0);
}

TEST(MixerEdges, ForwardLoopPlaysItsFramesInOrder) {
  TestSample s({10, 20, 30, 40, 50}, LoopForward, 1, 3);
  // The loop guard: the frame at the loop end repeats the loop start.
  s.frames[4] = 20;
  OneVoice f;
  f.Play(s.sample, 0, 1, 0, 255);
  f.Mix(0, 8);
  const float expected[] = {10, 20, 30, 40, 20, 30, 40, 20};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(f.Left(i), expected[i]) << "frame " << i;
}

TEST(MixerEdges, PingPongPlaysBackAndForth) {
  TestSample s({10, 20, 30, 40, 50}, LoopPingPong, 1, 3);
  s.frames[4] = 40;  // the ping-pong guard repeats the last loop frame
  OneVoice f;
  f.Play(s.sample, 0, 1, 0, 255);
  f.Mix(0, 10);
  // Forward over frames 0..3, mirrored at 4 onto itself going back (the
  // guard frame, then 3 and 2), mirrored at 1 onto itself going forward.
  const float expected[] = {10, 20, 30, 40, 40, 40, 30, 20, 30, 40};
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(f.Left(i), expected[i]) << "frame " << i;
}

}  // namespace
