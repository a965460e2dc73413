// The audio thread: keeps every block of the output ring filled except the
// one the device is playing, polling the device every 5 ms.
#pragma once

// The thread entry PlaySong starts, with the PlayerState it plays as its
// argument. Returns when the player asks it to stop or the song has ended
// without looping.
void AudioThread(void* player);
