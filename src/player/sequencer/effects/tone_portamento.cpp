/*
 * Glides the channel's period to its target and holds it there: from 500 toward 510, a step of 16
 * is cut to 510.
 */
#include "player/sequencer/effects/tone_portamento.h"

#include <algorithm>

#include "player/channel_records.h"

void TonePortaStep(MusicChannel& channel) {
  channel.UpdateFlags |= FlagPitch;
  const int32_t step = 4 * channel.PortaSpeed;
  if (channel.Period > channel.PortaTarget) {
    channel.Period = std::max(channel.Period - step, channel.PortaTarget);
  } else {
    channel.Period = std::min(channel.Period + step, channel.PortaTarget);
  }
}
