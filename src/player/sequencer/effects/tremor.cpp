#include "player/sequencer/effects/tremor.h"

#include "player/channel_records.h"

// The counter sounds the channel for TremorOn + 1 ticks, then silences it for
// TremorOff + 1 ticks. It runs on across rows and notes and is never reset.
void TremorStep(MusicChannel& channel) {
  channel.UpdateFlags |= FlagVolume;
  const int32_t count = channel.TremorCount;
  if (count > channel.TremorOn) channel.VolumeOffset = -channel.Volume;
  channel.TremorCount =
      count > channel.TremorOn + channel.TremorOff ? 0 : static_cast<uint8_t>(count + 1);
}
