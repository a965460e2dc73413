#pragma once
// The waveforms of the vibrato and tremolo oscillators.

#include <cstdint>

// Value of waveform `waveform` (the low two bits of a WaveControl nibble) at
// position 0..63, on the scale -127..127.
int32_t OscillatorValue(uint8_t waveform, uint8_t position);
