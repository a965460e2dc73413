#include "player/sequencer/effects/oscillator.h"

#include <array>
#include <cmath>
#include <numbers>

#include "player/channel_records.h"
#include "player/sequencer/effects/effect_numbers.h"

namespace {

using Waveform = int32_t (*)(uint8_t position);

constexpr uint8_t kPositions = 64;
constexpr uint8_t kHalf = kPositions / 2;
constexpr int32_t kPeak = 127;
// A control nibble of 4 or more keeps the position at a new instrument.
constexpr uint8_t kKeepsPosition = 4;

int32_t Sine(uint8_t position) {
  return static_cast<int32_t>(
      std::nearbyint(kPeak * std::sin(2.0 * std::numbers::pi * position / kPositions)));
}

// Falls in a straight line from +127 at position 0 to -127 at position 63,
// point-symmetric about the middle (w(63 - p) = -w(p)), so it has no offset
// on average and starts on the same side as the sine.
int32_t RampDown(uint8_t position) {
  return ((kPositions - 1 - 2 * position) * kPeak) / (kPositions - 1);
}

int32_t Square(uint8_t position) { return position < kHalf ? kPeak : -kPeak; }

constexpr std::array<Waveform, 4> kWaveforms = {Sine, RampDown, Square, Square};

// Shared by both oscillators: the value at the current position, then the
// position moves on by the speed.
int32_t Advance(uint8_t& position, uint8_t speed, uint8_t control) {
  const int32_t value = OscillatorValue(control, position);
  position = static_cast<uint8_t>((position + speed) % kPositions);
  return value;
}

}  // namespace

int32_t OscillatorValue(uint8_t waveform, uint8_t position) {
  return kWaveforms[waveform & 3](position % kPositions);
}

void VibratoStep(MusicChannel& channel) {
  const int32_t value =
      Advance(channel.VibratoPos, channel.VibratoSpeed, LowNibble(channel.WaveControl));
  channel.PeriodOffset = (value * channel.VibratoDepth) >> 6;
  channel.UpdateFlags |= FlagPitch;
}

void TremoloStep(MusicChannel& channel) {
  const int32_t value =
      Advance(channel.TremoloPos, channel.TremoloSpeed, HighNibble(channel.WaveControl));
  channel.VolumeOffset = (value * channel.TremoloDepth) >> 5;
  channel.UpdateFlags |= FlagVolume;
}

void ResetOscillatorPositions(MusicChannel& channel) {
  if (HighNibble(channel.WaveControl) < kKeepsPosition) channel.TremoloPos = 0;
  if (LowNibble(channel.WaveControl) < kKeepsPosition) channel.VibratoPos = 0;
}
