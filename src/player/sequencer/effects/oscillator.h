#pragma once
// The vibrato and tremolo: their oscillator's waveforms, one step of each,
// and the reset of their positions at a new instrument or a delayed note.
// Effects 4, 6 and 7 and the volume column's vibrato run these steps; the
// effect tables store their speed and depth.

#include <cstdint>

struct MusicChannel;

// Value of waveform `waveform` (the low two bits of a WaveControl nibble) at
// position 0..63, on the scale -127..127.
int32_t OscillatorValue(uint8_t waveform, uint8_t position);

// One step of the channel's vibrato: sets this tick's PeriodOffset from the
// value at VibratoPos, then moves the position on by VibratoSpeed.
void VibratoStep(MusicChannel& channel);

// One step of the channel's tremolo: sets this tick's VolumeOffset.
void TremoloStep(MusicChannel& channel);

// Sends the vibrato and tremolo back to position 0, except where their
// WaveControl nibble is 4 or more, which asks to keep the position.
void ResetOscillatorPositions(MusicChannel& channel);
