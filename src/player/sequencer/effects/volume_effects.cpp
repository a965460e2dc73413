#include "player/sequencer/effects/volume_effects.h"

#include <algorithm>

#include "player/channel_records.h"
#include "player/sequencer/effects/effect_context.h"
#include "player/sequencer/effects/effect_numbers.h"
#include "player/sequencer/effects/pitch_effects.h"
#include "player/sequencer/effects/vibrato_tremolo.h"
#include "player/song_model.h"

namespace {

// The slides take their memory byte m: a non-zero high nibble slides up by
// it, else the low nibble slides down.

void SlideVolume(MusicChannel& channel) {
  const uint8_t memory = channel.VolSlideSpeed;
  if (HighNibble(memory) != 0) {
    channel.Volume += HighNibble(memory);
  } else {
    channel.Volume -= LowNibble(memory);
  }
  channel.UpdateFlags |= FlagVolume;
}

// The counter sounds the channel for On + 1 ticks, then silences it for
// Off + 1 ticks. It runs on across rows and notes and is never reset.
void TremorStep(MusicChannel& channel) {
  channel.UpdateFlags |= FlagVolume;
  TremorMemory& tremor = channel.Tremor;
  const int32_t count = tremor.Count;
  if (count > tremor.On) channel.VolumeOffset = -channel.Volume;
  tremor.Count = count > tremor.On + tremor.Off ? 0 : static_cast<uint8_t>(count + 1);
}

}  // namespace

void SetUpVolumeSlide(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.VolSlideSpeed, param);
}

void VolumeSlide(uint8_t, MusicChannel& channel, TickContext&) { SlideVolume(channel); }

void SetUpTonePortaVolumeSlide(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.VolSlideSpeed, param);
  AimTonePorta(channel);
}

void TonePortaVolumeSlide(uint8_t, MusicChannel& channel, TickContext&) {
  TonePortaStep(channel);
  SlideVolume(channel);
}

void SetUpVibratoVolumeSlide(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.VolSlideSpeed, param);
  VibratoStep(channel);
}

void VibratoVolumeSlide(uint8_t, MusicChannel& channel, TickContext&) {
  VibratoStep(channel);
  SlideVolume(channel);
}

// Values above 64 are left for the channel update to clamp.
void SetVolume(uint8_t param, MusicChannel& channel, RowContext&) { channel.Volume = param; }

// EAy and EBy share one signed memory, so a zero nibble repeats whichever of
// the two last had a step, in its own direction.
void FineVolumeSlideUp(uint8_t y, MusicChannel& channel, RowContext&) {
  if (y != 0) channel.FineVolSlide = static_cast<int8_t>(-y);
  channel.Volume -= channel.FineVolSlide;
}

void FineVolumeSlideDown(uint8_t y, MusicChannel& channel, RowContext&) {
  if (y != 0) channel.FineVolSlide = static_cast<int8_t>(y);
  channel.Volume -= channel.FineVolSlide;
}

void SetGlobalVolume(uint8_t param, MusicChannel&, RowContext& context) {
  context.Song->GlobalVolume = param > kMaxVolume ? kMaxVolume : param;
}

void SetUpGlobalVolumeSlide(uint8_t param, MusicChannel&, RowContext& context) {
  StoreIfSet(context.Song->GlobalVolSlideSpeed, param);
}

// One memory for the whole song, applied once per channel that carries H.
void GlobalVolumeSlide(uint8_t, MusicChannel&, TickContext& context) {
  XmSong& song = *context.Song;
  const uint8_t memory = song.GlobalVolSlideSpeed;
  if (HighNibble(memory) != 0) {
    song.GlobalVolume = std::min(song.GlobalVolume + HighNibble(memory), kMaxVolume);
  } else {
    song.GlobalVolume = std::max(song.GlobalVolume - LowNibble(memory), 0);
  }
}

// Both nibbles are taken together, a zero one included; the counter takes
// its first step at the row start.
void SetUpTremor(uint8_t param, MusicChannel& channel, RowContext&) {
  if (param != 0) {
    channel.Tremor.On = HighNibble(param);
    channel.Tremor.Off = LowNibble(param);
  }
  TremorStep(channel);
}

void Tremor(uint8_t, MusicChannel& channel, TickContext&) { TremorStep(channel); }
