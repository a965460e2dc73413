/*
 * Turns a tempo into a tick length by integer division: bpm 125 gives 960.
 */
#include "player/song_loader.h"

#include "player/player_state.h"

namespace {
constexpr uint32_t kTempoFrames = 120000;  // frames per tick x BPM
}

void SetTempo(XmSong& song, uint32_t bpm) {
  song.SamplesPerTick = bpm == 0 ? kTempoFrames : kTempoFrames / bpm;
}

int LoadSong(PlayerState&) { return 0; }
