#include "player/sequencer/effects/delayed_note.h"

#include "player/channel_records.h"
#include "player/sequencer/effects/oscillator.h"
#include "player/song_model.h"
#include "player/sequencer/effects/volume_column.h"

// The note held back by EDy starts now, as a fresh note of the sample at its
// default volume, whether or not the row gave an instrument. Panning stays.
// A channel that a release without volume envelope has silenced stays silent.
void StartDelayedNote(MusicChannel& channel, const XmSample& sample, uint8_t volumeCommand) {
  channel.FadeOut = kFullFadeOut;
  channel.Volume = sample.Volume;
  channel.VolEnvVolume = channel.VolEnvVolume > 9 ? kMaxVolume : 0;
  ClearEnvelopeBlock(channel);
  ResetOscillatorPositions(channel);
  channel.Period = channel.NotePeriod;
  channel.UpdateFlags |= FlagPitch | FlagVolume | FlagStart;
  ApplyVolumeColumn(channel, volumeCommand);
}
