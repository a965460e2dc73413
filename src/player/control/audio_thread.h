// The audio thread: keeps every block of the output ring filled except the
// one the device is playing, polling the device every 5 ms.
#pragma once

struct PlayerState;

// The thread's step once it has seen that the block it fills next is not
// the one the device plays: the level index moves on (unless paused), so
// that the getters read the block just filled, and the block is filled. At
// the end of a song played without looping the player is taken down
// (EndSongWithoutLoop) and the result is false. The browser build's feed
// runs the same step.
bool FillNextBlock(PlayerState& player);

// The thread entry PlaySong starts, with the PlayerState it plays as its
// argument. Returns when the player asks it to stop or the song has ended
// without looping.
void AudioThread(void* player);
