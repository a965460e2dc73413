/*
 * Restarts a channel's two oscillators, each judged by its own nibble of one shared control value.
 */
#include "player/channel_restart.h"

#include "player/channel_records.h"

namespace {

constexpr unsigned kKeepsPosition = 4;

}  // namespace

void ResetOscillatorPositions(MusicChannel& channel) {
  // A WaveControl of 0x41 keeps TremoloPos and clears VibratoPos.
  if ((channel.WaveControl >> 4) < kKeepsPosition) channel.TremoloPos = 0;
  if ((channel.WaveControl & 0x0F) < kKeepsPosition) channel.VibratoPos = 0;
}
