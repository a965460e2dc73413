#pragma once
// The start of the note that effect EDy held back at the row start.

#include <cstdint>

struct MusicChannel;
struct XmSample;

// Starts the row's note at tick y as a fresh note of the sample at its
// default volume, then applies the row's volume-column byte.
void StartDelayedNote(MusicChannel& channel, const XmSample& sample, uint8_t volumeCommand);
