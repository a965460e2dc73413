// UpdateChannel: from the channel's period, volume and panning to what its
// voice plays.

#include "player/sequencer/channel_update.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "player/channel_records.h"
#include "player/output_format.h"
#include "player/song_model.h"

namespace {

// 64 * sin(2 * pi * p / 256) rounded, for p = 0 .. 64; the other three
// quarters follow by symmetry. A table keeps both builds bit-identical.
constexpr int8_t kQuarterSine[65] = {
    0,  2,  3,  5,  6,  8,  9,  11, 12, 14, 16, 17, 19, 20, 22, 23, 24, 26, 27, 29, 30, 32,
    33, 34, 36, 37, 38, 39, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56,
    56, 57, 58, 59, 59, 60, 60, 61, 61, 62, 62, 62, 63, 63, 63, 64, 64, 64, 64, 64, 64};

int AutoVibratoSine(int p) {
  int quarter = p & 63;
  switch (p >> 6) {
    case 0: return kQuarterSine[quarter];
    case 1: return kQuarterSine[64 - quarter];
    case 2: return -kQuarterSine[quarter];
    default: return -kQuarterSine[64 - quarter];
  }
}

// Waveform value -64..64 of the instrument's auto-vibrato at position p.
int AutoVibratoWave(int type, int p) {
  switch (type) {
    case 0: return AutoVibratoSine(p);
    case 1: return p < 128 ? 64 : -64;
    case 2: return p < 128 ? (-p) >> 1 : (256 - p) >> 1;
    default: return p <= 128 ? p >> 1 : (p - 256) >> 1;
  }
}

constexpr int64_t kAmigaFrequencyConstant = 14317056;
constexpr double kLinearBaseFrequency = 8363.0;
constexpr int64_t kLinearPitchOrigin = 4608;
// 1/768 as the single-precision value the pitch is scaled by; its rounding
// (0x3AAAAAAB) decides a few frequencies, so it must not be a double.
constexpr float kOctavesPerPitchUnit = 1.0f / 768.0f;
// |pitch| beyond 768 x 64 octaves gives a frequency far outside the bounds.
constexpr int64_t kPitchLimit = 768 * 64;
constexpr int64_t kMinFrequency = 100;
constexpr int64_t kMaxFrequency = 768000;
// FinalVolume = volume * envelope * fade-out * global * 255 / 2^35.
constexpr double kVolumeScale = 255.0 / 34359738368.0;

void ApplyAutoVibrato(MusicChannel& channel, const XmInstrument& instrument) {
  EnvelopeState& state = channel.Envelopes;
  int wave = AutoVibratoWave(instrument.VibratoType, state.AutoVibPos & 255);
  int32_t depth = instrument.VibratoDepth * wave;
  if (instrument.VibratoSweep != 0) depth = state.AutoVibSweep * depth / instrument.VibratoSweep;
  channel.PeriodOffset += depth >> 6;
  state.AutoVibSweep = std::min<int32_t>(state.AutoVibSweep + 1, instrument.VibratoSweep);
  channel.UpdateFlags |= FlagPitch;
  state.AutoVibPos += instrument.VibratoRate;
  if (state.AutoVibPos >= 256) state.AutoVibPos -= 256;
}

// The voice that shares the channel's pair with `voice`.
MixVoice* PartnerOf(const XmSong& song, MixVoice* voice) {
  std::ptrdiff_t index = voice - song.Voices;
  return song.Voices + (index ^ 1);
}

void StartNote(const XmSong& song, MusicChannel& channel, const XmSample* sample) {
  MixVoice* voice = channel.Voice;
  if (voice->Sample != nullptr) {
    // The sounding note keeps its sample and position on its own voice and
    // ramps down to silence while the new one starts on the partner, from
    // the sounding voice's gains, step and ramp memory; what belongs to
    // playing a sample is set afresh below.
    MixVoice* fresh = PartnerOf(song, voice);
    *fresh = *voice;
    channel.Voice = fresh;
    voice->FinalVolume = 0;
    voice->TargetRight = 0;
    voice->TargetLeft = 0;
    voice = fresh;
  }
  voice->Sample = sample;
  voice->PositionFraction = 0;
  voice->CurrentRight = 0;
  voice->CurrentLeft = 0;
  voice->RampFramesLeft = 0;
  voice->Backward = 0;
  voice->Position = static_cast<uint32_t>(voice->StartOffset);
  voice->StartOffset = 0;
}

void SetSideTargets(MixVoice& voice) {
  int64_t volume = voice.FinalVolume;
  voice.TargetRight = static_cast<int32_t>(volume * voice.FinalPanning / kMaxPanning);
  voice.TargetLeft = static_cast<int32_t>(volume * (kMaxPanning - voice.FinalPanning) / kMaxPanning);
}

void UpdateVolume(const XmSong& song, const MusicChannel& channel, MixVoice& voice) {
  double v = static_cast<double>(channel.Volume) + channel.VolumeOffset;
  // Every factor is an integer and the product stays below 2^53, so the
  // double product is exact and only the final rounding (ties to even) counts.
  double product = v * channel.VolEnvVolume * channel.FadeOut * song.GlobalVolume;
  double rounded = std::nearbyint(product * kVolumeScale);
  // Only envelope points far outside 0..64 get near the limits of a word.
  voice.FinalVolume = static_cast<int32_t>(std::clamp(rounded, -2147483648.0, 2147483647.0));
  SetSideTargets(voice);
}

void UpdatePanning(const MusicChannel& channel, MixVoice& voice) {
  int32_t centreness = (kCentrePanning - std::abs(channel.Panning - kCentrePanning)) >> 5;
  int32_t f = channel.Panning + (channel.PanEnvPanning - kPanEnvelopeCentre) * centreness;
  f = std::max(f, 0);
  if (f >= kMaxPanning) {
    voice.FinalPanning = kMaxPanning;
    voice.TargetRight = voice.FinalVolume;
    voice.TargetLeft = 0;
    return;
  }
  voice.FinalPanning = f;
  SetSideTargets(voice);
}

// 2^x from additions, multiplications and an exact power-of-two scaling
// only, so that every build (whatever its maths library) computes the same
// bits: the series of e^(f ln 2) for the fraction f in [0, 1), in Horner
// form, taken far enough to be within a few units of the last place.
double PowerOfTwo(double x) {
  // (ln 2)^k / k! for k = 0 .. 17.
  static constexpr double kCoefficients[] = {
      1.0,
      0.6931471805599453,
      0.2402265069591007,
      0.055504108664821576,
      0.009618129107628477,
      0.0013333558146428441,
      0.00015403530393381606,
      1.5252733804059838e-05,
      1.3215486790144305e-06,
      1.0178086009239696e-07,
      7.054911620801121e-09,
      4.44553827187081e-10,
      2.5678435993488196e-11,
      1.3691488853904124e-12,
      6.778726354822543e-14,
      3.132436707088427e-15,
      1.357024794875514e-16,
      5.533046532458238e-18,
  };
  double whole = std::floor(x);
  double f = x - whole;
  double sum = 0.0;
  for (int k = static_cast<int>(std::size(kCoefficients)) - 1; k >= 0; --k) {
    sum = sum * f + kCoefficients[k];
  }
  return std::ldexp(sum, static_cast<int>(whole));
}

int64_t FrequencyOf(const XmSong& song, const MusicChannel& channel, int64_t periodSum) {
  if ((song.Flags & kLinearFrequencyFlag) == 0) return kAmigaFrequencyConstant / periodSum;
  int64_t pitch = kLinearPitchOrigin - channel.Period + channel.PeriodOffset;
  // Far outside the audible range either way; keeps the power of two finite.
  if (pitch < -kPitchLimit || pitch > kPitchLimit) return kMinFrequency;
  double octaves = static_cast<double>(pitch) * static_cast<double>(kOctavesPerPitchUnit);
  double frequency = std::nearbyint(kLinearBaseFrequency * PowerOfTwo(octaves));
  // Compared as a double: a wild pitch may give a value no integer holds.
  if (!(frequency >= static_cast<double>(kMinFrequency))) return kMinFrequency;
  if (!(frequency <= static_cast<double>(kMaxFrequency))) return kMinFrequency;
  return static_cast<int64_t>(frequency);
}

void UpdatePitch(const XmSong& song, const MusicChannel& channel, MixVoice& voice) {
  int64_t periodSum = static_cast<int64_t>(channel.Period) + channel.PeriodOffset;
  if (periodSum == 0) return;
  int64_t frequency = FrequencyOf(song, channel, periodSum);
  // Out of range, however far, means a deep tone rather than the nearer bound.
  if (frequency < kMinFrequency || frequency > kMaxFrequency) frequency = kMinFrequency;
  voice.StepWhole = static_cast<uint32_t>(frequency / kFrameRate);
  voice.StepFraction =
      static_cast<uint32_t>((static_cast<uint64_t>(frequency % kFrameRate) << 32) / kFrameRate);
}

}  // namespace

void UpdateChannel(const XmSong& song, MusicChannel& channel, const XmSample* sample,
                   const XmInstrument& instrument) {
  ApplyAutoVibrato(channel, instrument);
  if (channel.UpdateFlags & FlagStart) StartNote(song, channel, sample);

  MixVoice& voice = *channel.Voice;
  channel.Volume = std::clamp(channel.Volume, 0, kMaxVolume);
  if (channel.UpdateFlags & FlagVolume) UpdateVolume(song, channel, voice);
  if (channel.UpdateFlags & FlagPanning) UpdatePanning(channel, voice);
  if (channel.UpdateFlags & FlagPitch) UpdatePitch(song, channel, voice);
}
