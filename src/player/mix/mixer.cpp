// MixVoices: the run-structured voice mixer.
//
// A voice is rendered in runs: pieces of a stretch over which neither the
// sample's end point nor the end of a volume ramp can be met. Each run is
// sized by one division up front, so the inner loops carry no end tests,
// and the loop rules are applied once per run. The guard frames behind
// every sample let the interpolation read the frame after the position
// without a bounds test.

#include "player/mix/mixer.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "player/channel_records.h"
#include "player/song_model.h"

namespace {

constexpr uint16_t kRampFrames = 139;
constexpr float kRampDivisor = 35445.0f;  // 255 x 139: volume difference -> gain per frame
constexpr float kVolumeOfUnityGain = 255.0f;
constexpr uint64_t kFallbackDivisor = 97391;  // run divisor for steps below 2^-24
constexpr float kWeightScale = 1.0f / 2147483648.0f;  // 2^-31

// 32.32 fixed-point play positions and steps.
uint64_t Join(uint32_t whole, uint32_t fraction) {
  return (static_cast<uint64_t>(whole) << 32) | fraction;
}
uint32_t WholeOf(uint64_t fixed) { return static_cast<uint32_t>(fixed >> 32); }
uint32_t FractionOf(uint64_t fixed) { return static_cast<uint32_t>(fixed); }

// The same position as a signed number, for the mirror arithmetic of a
// ping-pong loop, which may pass below frame 0 on its way.
int64_t Signed(uint64_t fixed) {
  return static_cast<int64_t>(static_cast<int32_t>(WholeOf(fixed))) * 4294967296LL +
         FractionOf(fixed);
}
uint64_t Unsigned(int64_t fixed) { return static_cast<uint64_t>(fixed); }

// Linear interpolation between the frame at the position and the next one.
inline float Interpolate(const int16_t* data, uint64_t position) {
  const int16_t* frame = data + WholeOf(position);
  float weight = static_cast<float>(static_cast<int32_t>(FractionOf(position) >> 1)) * kWeightScale;
  return static_cast<float>(frame[0]) + static_cast<float>(frame[1] - frame[0]) * weight;
}

template <bool kBackward>
inline uint64_t Advance(uint64_t position, uint64_t step) {
  return kBackward ? position - step : position + step;
}

// The frame at the position and the one after it, as the two 16-bit halves
// of one 32-bit load.
inline __m128i FramePairAt(const int16_t* data, uint64_t position) {
  int32_t pair;
  std::memcpy(&pair, data + WholeOf(position), sizeof pair);
  return _mm_cvtsi32_si128(pair);
}

// Two interpolated frames in lanes 0 and 1, computed as Interpolate does,
// lane by lane, so that either path gives the same bits.
inline __m128 InterpolatePair(const int16_t* data, uint64_t first, uint64_t second,
                              __m128i fractions) {
  // The 16-bit lanes a0 b0 a1 b1, twice over; one multiply-add of adjacent
  // lanes turns them into a0, a1 and the differences b0 - a0, b1 - a1.
  __m128i pairs = _mm_unpacklo_epi32(FramePairAt(data, first), FramePairAt(data, second));
  const __m128i pick = _mm_setr_epi16(1, 0, 1, 0, -1, 1, -1, 1);
  __m128 values = _mm_cvtepi32_ps(_mm_madd_epi16(_mm_unpacklo_epi64(pairs, pairs), pick));
  __m128 weights =
      _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(fractions, 1)), _mm_set1_ps(kWeightScale));
  __m128 differences = _mm_movehl_ps(values, values);
  return _mm_add_ps(values, _mm_mul_ps(differences, weights));
}

// The common case: gains held, two frames per pass, added to the mix as one
// vector of left, right, left, right.
template <bool kBackward>
uint64_t MixHeld(const int16_t* data, uint64_t position, uint64_t step, float* out,
                 uint32_t frames, float left, float right) {
  const __m128 gains = _mm_setr_ps(left, right, left, right);
  // The fractional parts advance by themselves: the low word of a 64-bit
  // sum is the 32-bit sum of the low words.
  uint64_t second = Advance<kBackward>(position, step);
  __m128i fractions = _mm_setr_epi32(static_cast<int32_t>(FractionOf(position)),
                                     static_cast<int32_t>(FractionOf(second)), 0, 0);
  const uint64_t twoSteps = 2 * step;
  const __m128i fractionStep = _mm_set1_epi32(static_cast<int32_t>(FractionOf(twoSteps)));
  for (uint32_t pairs = frames / 2; pairs != 0; --pairs) {
    __m128 samples = InterpolatePair(data, position, second, fractions);
    position = Advance<kBackward>(position, twoSteps);
    second = Advance<kBackward>(second, twoSteps);
    fractions = kBackward ? _mm_sub_epi32(fractions, fractionStep)
                          : _mm_add_epi32(fractions, fractionStep);
    __m128 sides = _mm_mul_ps(_mm_unpacklo_ps(samples, samples), gains);
    _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), sides));
    out += 4;
  }
  if (frames & 1) {
    float last = Interpolate(data, position);
    position = Advance<kBackward>(position, step);
    out[0] += last * left;
    out[1] += last * right;
  }
  return position;
}

// A ramp: one frame per pass, each frame using the gains before its step.
template <bool kBackward>
uint64_t MixRamped(const int16_t* data, uint64_t position, uint64_t step, float* out,
                   uint32_t frames, float& left, float& right, float leftStep, float rightStep) {
  for (; frames != 0; --frames) {
    float s = Interpolate(data, position);
    position = Advance<kBackward>(position, step);
    out[0] += s * left;
    out[1] += s * right;
    out += 2;
    left += leftStep;
    right += rightStep;
  }
  return position;
}

// Frames until the end point: the distance over the step, both shifted
// right by 8 bits so that one 32-bit division would do, rounded up. The
// shifts drop up to 255 units of 2^-32 from each, which can make the count
// one frame too long (the last frame would start a hair past the end point
// and read the frame beyond it, before the sample's first frame for a
// backward run at frame 0) or one too short (the run would stop a hair
// before the end point, which the loop rule then treats as reached and
// moves to just before the loop start). Checking the count against the
// exact product mends both, once per run.
uint64_t FramesToEnd(uint64_t distance, uint64_t step) {
  uint64_t divisor = step >> 8;
  if (divisor == 0) return ((distance >> 8) + kFallbackDivisor - 1) / kFallbackDivisor;
  uint64_t frames = ((distance >> 8) + divisor - 1) / divisor;
  if (frames != 0 && (frames - 1) * step >= distance) --frames;
  else if (frames * step < distance) ++frames;
  return frames;
}

// Decides the gain rule of the next run; returns true while a ramp runs.
bool PrepareRamp(MixVoice& voice) {
  if (voice.RampFramesLeft != 0 && static_cast<uint16_t>(voice.TargetLeft) == voice.RampTargetLeft &&
      static_cast<uint16_t>(voice.TargetRight) == voice.RampTargetRight) {
    return true;
  }
  voice.RampTargetLeft = static_cast<uint16_t>(voice.TargetLeft);
  voice.RampTargetRight = static_cast<uint16_t>(voice.TargetRight);
  bool leftMoves = voice.TargetLeft != voice.CurrentLeft;
  bool rightMoves = voice.TargetRight != voice.CurrentRight;
  voice.RampStepLeft =
      leftMoves ? static_cast<float>(voice.TargetLeft - voice.CurrentLeft) / kRampDivisor : 0.0f;
  voice.RampStepRight =
      rightMoves ? static_cast<float>(voice.TargetRight - voice.CurrentRight) / kRampDivisor : 0.0f;
  voice.RampFramesLeft = (leftMoves || rightMoves) ? kRampFrames : 0;
  return voice.RampFramesLeft != 0;
}

void MirrorPingPong(MixVoice& voice, const XmSample& sample) {
  int64_t loopStart = static_cast<int64_t>(sample.LoopStart) << 32;
  int64_t loopEnd = static_cast<int64_t>(sample.LoopStart + sample.LoopLength) << 32;
  int64_t position = Signed(Join(voice.Position, voice.PositionFraction));
  // A step larger than the loop can leave the position outside it after one
  // mirror; mirroring goes on until it lies inside.
  for (;;) {
    if (!voice.Backward) {
      position = 2 * loopEnd - position;
      voice.Backward = 1;
      if (position >= loopStart) break;
    } else {
      position = 2 * loopStart - position;
      voice.Backward = 0;
      if (position < loopEnd) break;
    }
  }
  voice.Position = WholeOf(Unsigned(position));
  voice.PositionFraction = FractionOf(Unsigned(position));
}

// The end point was reached: follow the loop, or stop. Returns false once
// the voice has stopped.
bool FollowLoop(MixVoice& voice, const XmSample& sample) {
  bool looped = sample.LoopType == LoopForward || sample.LoopType == LoopPingPong;
  if (!looped || sample.LoopLength <= 0) {
    voice.Sample = nullptr;
    voice.Position = 0;
    voice.PositionFraction = 0;
    return false;
  }
  if (sample.LoopType == LoopPingPong) {
    MirrorPingPong(voice, sample);
    return true;
  }
  uint32_t loopEnd = static_cast<uint32_t>(sample.LoopStart + sample.LoopLength);
  uint32_t loopLength = static_cast<uint32_t>(sample.LoopLength);
  if (voice.Position <= loopEnd) {
    voice.Position -= loopLength;
  } else {
    voice.Position = static_cast<uint32_t>(sample.LoopStart) + (voice.Position - loopEnd) % loopLength;
  }
  return true;
}

void MixOneVoice(MixVoice& voice, float* out, uint32_t remaining) {
  while (voice.Sample != nullptr) {
    const XmSample& sample = *voice.Sample;
    uint64_t position = Join(voice.Position, voice.PositionFraction);
    uint64_t step = Join(voice.StepWhole, voice.StepFraction);

    int64_t distance;
    if (!voice.Backward) {
      uint32_t loopEnd = static_cast<uint32_t>(sample.LoopStart + sample.LoopLength);
      uint32_t end = loopEnd > voice.Position ? loopEnd : static_cast<uint32_t>(sample.Length);
      distance = static_cast<int64_t>(Join(end, 0) - position);
    } else {
      distance = static_cast<int64_t>(position - Join(static_cast<uint32_t>(sample.LoopStart), 0));
    }
    if (distance < 0) return;  // beyond its end point: silent, left as it is

    uint64_t toEnd = FramesToEnd(static_cast<uint64_t>(distance), step);
    bool endReached = toEnd <= remaining;
    uint32_t frames = endReached ? static_cast<uint32_t>(toEnd) : remaining;

    bool ramping = PrepareRamp(voice);
    if (ramping && frames > voice.RampFramesLeft) {
      frames = voice.RampFramesLeft;
      endReached = false;
    }

    float left = static_cast<float>(voice.CurrentLeft) / kVolumeOfUnityGain;
    float right = static_cast<float>(voice.CurrentRight) / kVolumeOfUnityGain;
    const int16_t* data = sample.Data;
    if (ramping) {
      position = voice.Backward
                     ? MixRamped<true>(data, position, step, out, frames, left, right,
                                       voice.RampStepLeft, voice.RampStepRight)
                     : MixRamped<false>(data, position, step, out, frames, left, right,
                                        voice.RampStepLeft, voice.RampStepRight);
    } else if (left == 0.0f && right == 0.0f) {
      // A silent voice (typically one left behind at a new note) would add
      // exact zeros: move it on by the whole run without touching the mix.
      uint64_t travel = step * frames;
      position = voice.Backward ? position - travel : position + travel;
    } else {
      position = voice.Backward ? MixHeld<true>(data, position, step, out, frames, left, right)
                                : MixHeld<false>(data, position, step, out, frames, left, right);
    }
    out += 2 * frames;
    remaining -= frames;
    voice.Position = WholeOf(position);
    voice.PositionFraction = FractionOf(position);

    if (ramping && frames != 0) {
      voice.CurrentLeft = static_cast<int32_t>(std::nearbyint(left * kVolumeOfUnityGain));
      voice.CurrentRight = static_cast<int32_t>(std::nearbyint(right * kVolumeOfUnityGain));
      voice.RampFramesLeft = static_cast<uint16_t>(voice.RampFramesLeft - frames);
      if (voice.RampFramesLeft == 0) {
        voice.CurrentLeft = voice.TargetLeft;
        voice.CurrentRight = voice.TargetRight;
        voice.RampStepLeft = 0.0f;
        voice.RampStepRight = 0.0f;
      }
    }
    if (endReached && !FollowLoop(voice, sample)) return;
    if (remaining == 0) return;
  }
}

}  // namespace

void MixVoices(const XmSong& song, float* mixBuffer, uint32_t firstFrame, uint32_t frameCount) {
  float* out = mixBuffer + 2 * firstFrame;
  MixVoice* voices = song.Voices;
  for (uint32_t i = 0, count = 2 * song.ChannelCount; i < count; ++i) {
    if (voices[i].Sample != nullptr) MixOneVoice(voices[i], out, frameCount);
  }
}
