#include "player/sequencer/effects/note_effects.h"

#include <algorithm>

#include "player/channel_records.h"
#include "player/sequencer/effects/effect_context.h"
#include "player/sequencer/effects/effect_numbers.h"
#include "player/sequencer/effects/vibrato_tremolo.h"
#include "player/sequencer/effects/volume_column.h"
#include "player/sequencer/envelope_step.h"
#include "player/song_model.h"

namespace {

template <int32_t Delta>
int32_t Add(int32_t volume) {
  return volume + Delta;
}

// Truncates toward zero for a negative volume.
int32_t TwoThirds(int32_t volume) { return 2 * volume / 3; }

// These two round toward minus infinity for a negative volume.
int32_t Half(int32_t volume) { return volume >> 1; }
int32_t ThreeHalves(int32_t volume) { return (3 * volume) >> 1; }

int32_t Double(int32_t volume) { return 2 * volume; }

// The note held back by EDy starts now, as a fresh note of the sample at its
// default volume, whether or not the row gave an instrument. Panning stays.
// A channel that a release without volume envelope has silenced stays silent.
void StartDelayedNote(MusicChannel& channel, const XmSample& sample, uint8_t volumeCommand) {
  channel.FadeOut = kFullFadeOut;
  channel.Volume = sample.Volume;
  channel.VolEnvVolume = channel.VolEnvVolume > 9 ? kMaxVolume : 0;
  channel.Envelopes = {};
  ResetOscillatorPositions(channel);
  channel.Period = channel.NotePeriod;
  channel.UpdateFlags |= FlagPitch | FlagVolume | FlagStart;
  ApplyVolumeColumn(channel, volumeCommand);
}

}  // namespace

const std::array<RetrigVolumeOperation, 16> RetrigVolumeTable = {
    Add<0>,  Add<-1>, Add<-2>, Add<-4>, Add<-8>,  Add<-16>, TwoThirds,   Half,
    Add<0>,  Add<1>,  Add<2>,  Add<4>,  Add<8>,   Add<16>,  ThreeHalves, Double,
};

// 9xx starts the note xx x 256 frames into the sample. The offset waits in the
// voice for the next start on the channel if the row starts none. An offset
// at or past the loop end (the sample's end without a loop) plays nothing new:
// the note does not start and a sounding voice goes back to its first frame.
void SampleOffset(uint8_t param, MusicChannel& channel, RowContext& context) {
  if (param != 0) channel.SampleOffset = 256 * param;
  const XmSample& sample = *context.Sample;
  MixVoice& voice = *channel.Voice;
  if (channel.SampleOffset < sample.LoopStart + sample.LoopLength) {
    voice.StartOffset = channel.SampleOffset;
    return;
  }
  channel.UpdateFlags &= static_cast<uint8_t>(~FlagStart);
  voice.Position = 0;
  voice.PositionFraction = 0;
  voice.StartOffset = 0;
}

// Starts the sample again every y ticks, without resetting volume or
// envelopes.
void RetriggerNote(uint8_t y, MusicChannel& channel, TickContext& context) {
  if (y == 0 || context.Song->Tick % y != 0) return;
  channel.UpdateFlags |= FlagPitch | FlagVolume | FlagStart;
}

// Both nibbles are taken together, a zero one included.
void SetUpMultiRetrigger(uint8_t param, MusicChannel& channel, RowContext&) {
  if (param == 0) return;
  channel.Retrig.VolumeOp = HighNibble(param);
  channel.Retrig.Interval = LowNibble(param);
}

void MultiRetrigger(uint8_t, MusicChannel& channel, TickContext& context) {
  const uint8_t interval = channel.Retrig.Interval;
  if (interval == 0 || context.Song->Tick % interval != 0) return;
  channel.UpdateFlags |= FlagStart;
  if (channel.Retrig.VolumeOp == 0) return;
  channel.UpdateFlags |= FlagVolume;
  channel.Volume = RetrigVolumeTable[LowNibble(channel.Retrig.VolumeOp)](channel.Volume);
}

void NoteCut(uint8_t y, MusicChannel& channel, TickContext& context) {
  if (context.Song->Tick != y) return;
  channel.Volume = 0;
  channel.UpdateFlags |= FlagVolume;
}

// Holds the row's note back: the channel keeps sounding as before until the
// delay runs out on a later tick.
void HoldBackNote(uint8_t, MusicChannel& channel, RowContext& context) {
  channel.Period = context.SavedPeriod;
  channel.Volume = context.SavedVolume;
  channel.Panning = context.SavedPanning;
  channel.UpdateFlags = 0;
}

// Until and after its tick the delayed note passes nothing on to the voice.
void NoteDelay(uint8_t y, MusicChannel& channel, TickContext& context) {
  if (context.Song->Tick == y) {
    StartDelayedNote(channel, *context.Sample, context.Cell->VolumeCommand);
  } else {
    channel.UpdateFlags = 0;
  }
}

// Lxx moves the volume envelope to tick xx, as if it had run there: the point
// being approached, the slope and the value on that segment. Past the last
// point the envelope stops at the last point's value.
void EnvelopePosition(uint8_t param, MusicChannel& channel, RowContext& context) {
  const XmInstrument& instrument = *context.Instrument;
  if (!(instrument.VolumeType & EnvelopeOn)) return;
  // Point counts beyond the envelope's twelve points are read as twelve.
  const int count = std::min<int>(instrument.VolumePointCount, static_cast<int>(kEnvelopePoints));
  if (count < 2) return;
  const EnvelopePoint* points = instrument.VolumeEnvelope;
  const int last = count - 1;

  int segment = last;
  if (param <= points[last].X) {
    segment = 0;
    while (segment < last - 1 && param > points[segment + 1].X) ++segment;
  }

  EnvelopeCursor& cursor = channel.Envelopes.Volume;
  cursor.Point = segment;
  cursor.Done = segment == last;
  if (segment == last) {
    channel.VolEnvVolume = points[last].Y;
    return;
  }

  const EnvelopePoint& from = points[segment];
  const EnvelopePoint& to = points[segment + 1];
  const int32_t slope = EnvelopeSlope(from, to);
  cursor.Tick = param;
  cursor.Slope = slope;
  channel.VolEnvValue16 = static_cast<int32_t>(static_cast<int64_t>(from.Y) * 65536 +
                                               (static_cast<int64_t>(param) - from.X) * slope);
  channel.VolEnvVolume = channel.VolEnvValue16 >> 16;
  cursor.Point = segment + 1;
}
