// The audio thread: keeps every block of the output ring filled except the
// one the device is playing, polling the device every 5 ms.
#pragma once

struct PlayerState;

// The thread's body for the given player; returns when the player asks it
// to stop or the song has ended without looping.
void RunAudioThread(PlayerState& player);

// The thread entry PlaySong starts: RunAudioThread on the player it set up.
void AudioThread();
void SetAudioThreadPlayer(PlayerState& player);
