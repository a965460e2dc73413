// Taking the player down: the full stop, and the stop a song played without
// looping makes at its end on the thread that was filling its blocks.
#pragma once

struct PlayerState;

// Ends the audio thread (waiting for it), then closes the device and
// destroys the song's heap, clearing the levels and the title. Each step is
// skipped when its object does not exist.
void TearDownPlayer(PlayerState& player);

// The end of a song played without looping, run by whichever thread was
// filling blocks: asks the audio thread to end, releases its handle without
// waiting (it may be the calling thread), then closes the device and
// destroys the heap as TearDownPlayer does. The queued blocks are not heard.
void EndSongWithoutLoop(PlayerState& player);
