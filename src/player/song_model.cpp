#include "player/song_model.h"

namespace {

// Output frames per tick times beats per minute: a tick lasts 2.5 / bpm
// seconds at the output rate.
constexpr uint32_t kTempoFrames = 120000;

}  // namespace

const int16_t kEmptySampleFrames[kGuardFrames] = {};

void SetTempo(XmSong& song, uint32_t bpm) {
  song.SamplesPerTick = bpm == 0 ? kTempoFrames : kTempoFrames / bpm;
}
