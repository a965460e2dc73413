#include "player/sequencer/effects/vibrato_tremolo.h"

#include <array>
#include <cmath>
#include <numbers>

#include "player/channel_records.h"
#include "player/sequencer/effects/effect_context.h"
#include "player/sequencer/effects/effect_numbers.h"

namespace {

using Waveform = int32_t (*)(uint8_t position);

constexpr uint8_t kPositions = 64;
constexpr uint8_t kHalf = kPositions / 2;
constexpr int32_t kPeak = 127;
// A control of 4 or more keeps the position at a new instrument.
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
int32_t Advance(OscillatorMemory& oscillator) {
  const int32_t value = OscillatorValue(oscillator.Control, oscillator.Pos);
  oscillator.Pos = static_cast<uint8_t>((oscillator.Pos + oscillator.Speed) % kPositions);
  return value;
}

// The speed is the high nibble, the depth the low one.
void StoreSpeedAndDepth(uint8_t param, OscillatorMemory& oscillator) {
  StoreIfSet(oscillator.Speed, HighNibble(param));
  if (LowNibble(param) != 0) oscillator.Depth = static_cast<int8_t>(LowNibble(param));
}

}  // namespace

int32_t OscillatorValue(uint8_t waveform, uint8_t position) {
  return kWaveforms[waveform & 3](position % kPositions);
}

void VibratoStep(MusicChannel& channel) {
  const int32_t value = Advance(channel.Vibrato);
  channel.PeriodOffset = (value * channel.Vibrato.Depth) >> 6;
  channel.UpdateFlags |= FlagPitch;
}

void TremoloStep(MusicChannel& channel) {
  const int32_t value = Advance(channel.Tremolo);
  channel.VolumeOffset = (value * channel.Tremolo.Depth) >> 5;
  channel.UpdateFlags |= FlagVolume;
}

void ResetOscillatorPositions(MusicChannel& channel) {
  if (channel.Tremolo.Control < kKeepsPosition) channel.Tremolo.Pos = 0;
  if (channel.Vibrato.Control < kKeepsPosition) channel.Vibrato.Pos = 0;
}

// The vibrato takes its first step at the row start.
void SetUpVibrato(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreSpeedAndDepth(param, channel.Vibrato);
  VibratoStep(channel);
}

void Vibrato(uint8_t, MusicChannel& channel, TickContext&) { VibratoStep(channel); }

// No step at the row start, unlike the vibrato.
void SetUpTremolo(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreSpeedAndDepth(param, channel.Tremolo);
}

void Tremolo(uint8_t, MusicChannel& channel, TickContext&) { TremoloStep(channel); }

void VibratoControl(uint8_t y, MusicChannel& channel, RowContext&) { channel.Vibrato.Control = y; }

void TremoloControl(uint8_t y, MusicChannel& channel, RowContext&) { channel.Tremolo.Control = y; }
