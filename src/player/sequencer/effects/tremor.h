#pragma once
// One tick of the tremor counter (effect T).

struct MusicChannel;

// Silences the channel for this tick in the counter's off phase.
void TremorStep(MusicChannel& channel);
