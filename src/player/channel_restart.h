#pragma once
// What a new instrument number and a delayed note start reset besides the
// envelope block (ClearEnvelopeBlock in channel_records.h).

struct MusicChannel;

// Sends the vibrato and tremolo back to position 0, except where their
// WaveControl nibble is 4 or more, which asks to keep the position.
void ResetOscillatorPositions(MusicChannel& channel);
