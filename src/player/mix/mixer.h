#pragma once
// The voice mixer: resamples every playing voice of the song by linear
// interpolation and adds it, ramped to its target gains, into the float
// stereo mix buffer.

#include <cstdint>

struct XmSong;

// Adds every voice of the song into mixBuffer frames firstFrame ...
// firstFrame + frameCount - 1 (interleaved left, right floats in 16-bit
// sample units). frameCount is 1..1024 and the stretch never crosses a tick.
void MixVoices(const XmSong& song, float* mixBuffer, uint32_t firstFrame, uint32_t frameCount);
