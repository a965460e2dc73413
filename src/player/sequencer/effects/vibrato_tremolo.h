#pragma once
// The vibrato and the tremolo, both halves of each: their oscillator's
// waveforms, effects 4 and 7, the waveform controls E4x and E7x, and the
// steps that effect 6 and the volume column's vibrato run too. Their
// memories are MusicChannel::Vibrato and ::Tremolo.

#include <cstdint>

struct MusicChannel;
struct RowContext;
struct TickContext;

// At the row start.
void SetUpVibrato(uint8_t param, MusicChannel& channel, RowContext& context);
void SetUpTremolo(uint8_t param, MusicChannel& channel, RowContext& context);
void VibratoControl(uint8_t y, MusicChannel& channel, RowContext& context);
void TremoloControl(uint8_t y, MusicChannel& channel, RowContext& context);

// On the later ticks.
void Vibrato(uint8_t param, MusicChannel& channel, TickContext& context);
void Tremolo(uint8_t param, MusicChannel& channel, TickContext& context);

// Value of waveform `waveform` (the low two bits of a control) at position
// 0..63, on the scale -127..127.
int32_t OscillatorValue(uint8_t waveform, uint8_t position);

// One step of the channel's vibrato: sets this tick's PeriodOffset from the
// value at the vibrato's position, then moves the position on by its speed.
void VibratoStep(MusicChannel& channel);

// One step of the channel's tremolo: sets this tick's VolumeOffset.
void TremoloStep(MusicChannel& channel);

// Sends the vibrato and tremolo back to position 0, except where their
// control is 4 or more, which asks to keep the position. Run at a new
// instrument and at a delayed note start.
void ResetOscillatorPositions(MusicChannel& channel);
