// The player's control entries: start a song, stop it, pause and resume.
// They are made for one calling thread; the song itself plays on the
// player's own audio thread.
#pragma once

#include <cstdint>

#include "player/control/play_flags.h"

struct PlayerState;

// Stops whatever plays, then loads the module named by source and flags
// (see play_flags.h), mixes the first 16 blocks on the calling thread,
// starts the device and the audio thread. Returns 1 when the song plays and
// 0 when it does not: a null source (which only stops), no heap, a source
// that cannot be opened, a module the loader rejects, no usable device, no
// thread, or a song played without looping that ends within the first 16
// blocks. Every failure leaves the player fully stopped. The caller may
// release a memory block as soon as this returns.
int PlaySong(const void* source, std::uintptr_t lengthOrModule, std::uint32_t flags);

// Stops playback and releases thread, device and song. Safe at any time.
void StopSong();

// While paused, new blocks come out silent and the song, its time and its
// levels stand still; the blocks queued before are still heard.
void PauseSong();
void ResumeSong();

// The same entries on a given player state (the ones above use ThePlayer).
int PlaySong(PlayerState& player, const void* source, std::uintptr_t lengthOrModule,
             std::uint32_t flags);
void StopSong(PlayerState& player);
void PauseSong(PlayerState& player);
void ResumeSong(PlayerState& player);
