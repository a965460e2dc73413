// One tick of a volume or panning envelope, and the per-tick envelope and
// fade-out sequence of a channel.

#include "player/sequencer/envelope_step.h"

#include <algorithm>
#include <cstdint>

#include "player/channel_records.h"
#include "player/song_model.h"

namespace {

// The state of one envelope of a channel and the instrument's description
// of it, gathered so that both envelopes share one stepping routine.
struct EnvelopeView {
  EnvelopeCursor& cursor;
  int32_t& value16;
  int32_t& output;
  const EnvelopePoint* points;
  int count;
  int sustain;
  int loopStart;
  int loopEnd;
  int type;
};

EnvelopeView ViewOf(MusicChannel& channel, const XmInstrument& instrument, uint8_t which) {
  constexpr int kMaxPoints = static_cast<int>(kEnvelopePoints);
  if (which == FlagVolume) {
    return {channel.Envelopes.Volume, channel.VolEnvValue16, channel.VolEnvVolume,
            instrument.VolumeEnvelope, std::min<int>(instrument.VolumePointCount, kMaxPoints),
            instrument.VolumeSustain, instrument.VolumeLoopStart, instrument.VolumeLoopEnd,
            instrument.VolumeType};
  }
  return {channel.Envelopes.Panning, channel.PanEnvValue16, channel.PanEnvPanning,
          instrument.PanningEnvelope, std::min<int>(instrument.PanningPointCount, kMaxPoints),
          instrument.PanningSustain, instrument.PanningLoopStart, instrument.PanningLoopEnd,
          instrument.PanningType};
}

// 16.16 arithmetic that wraps like the machine words it models, so that a
// hostile envelope cannot trigger signed overflow.
int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

int32_t EnvelopeSlope(const EnvelopePoint& from, const EnvelopePoint& to) {
  const int64_t rise = (static_cast<int64_t>(to.Y) - from.Y) * 65536;
  const int64_t run = static_cast<int64_t>(to.X) - from.X;
  return run == 0 ? 0 : static_cast<int32_t>(rise / run);
}

void StepEnvelope(MusicChannel& channel, const XmInstrument& instrument, uint8_t which) {
  channel.UpdateFlags |= which;
  EnvelopeView env = ViewOf(channel, instrument, which);
  EnvelopeCursor& at = env.cursor;
  if (at.Done) return;

  if (at.Point < env.count) {
    if (at.Tick != env.points[at.Point].X) {
      env.value16 = WrapAdd(env.value16, at.Slope);
    } else {
      // A loop whose start or end lies past the used points cannot be
      // followed without leaving the envelope, so it is ignored.
      bool loopUsable = env.loopStart < env.count && env.loopEnd < env.count;
      if ((env.type & EnvelopeLoop) && loopUsable && at.Point == env.loopEnd) {
        at.Point = env.loopStart;
        at.Tick = env.points[at.Point].X;
      }
      const EnvelopePoint& here = env.points[at.Point];
      env.output = here.Y;
      if (at.Point == env.count - 1) {
        at.Done = 1;
        return;
      }
      if ((env.type & EnvelopeSustain) && at.Point == env.sustain && !channel.Envelopes.KeyOff) return;

      const EnvelopePoint& next = env.points[at.Point + 1];
      at.Point += 1;
      env.value16 = static_cast<int32_t>(static_cast<uint32_t>(here.Y) << 16);
      at.Slope = EnvelopeSlope(here, next);
    }
  }
  env.output = env.value16 >> 16;
  at.Tick += 1;
}

void StepEnvelopesAndFadeOut(MusicChannel& channel, const XmInstrument& instrument,
                             bool atRowStart) {
  if (instrument.VolumeType & EnvelopeOn) {
    StepEnvelope(channel, instrument, FlagVolume);
  } else if (atRowStart && channel.Envelopes.KeyOff) {
    // A released note without a volume envelope is cut at once.
    channel.VolEnvVolume = 0;
  }
  if (instrument.PanningType & EnvelopeOn) StepEnvelope(channel, instrument, FlagPanning);
  if (channel.Envelopes.KeyOff) {
    channel.FadeOut = std::max<int32_t>(channel.FadeOut - instrument.FadeOutStep, 0);
    if (!atRowStart) channel.UpdateFlags |= FlagVolume;
  }
}
