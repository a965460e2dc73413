#pragma once
// The tempo in beats per minute as the length of a tick.

#include <cstdint>

struct XmSong;

// SamplesPerTick = 120000 / bpm output frames, 120000 for bpm 0. Set by the
// loader from the module's default and by effect F.
void SetTempo(XmSong& song, uint32_t bpm);
