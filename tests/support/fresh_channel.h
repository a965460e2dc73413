// A channel as a new instrument number leaves it: envelope volume and
// fade-out at full, the panning envelope at its centre, everything else 0.
#pragma once

#include "player/channel_records.h"

inline MusicChannel FreshChannel() {
  MusicChannel channel{};
  channel.VolEnvVolume = 64;
  channel.PanEnvPanning = 32;
  channel.FadeOut = 65536;
  return channel;
}
