#include "player/sequencer/effects/envelope_position.h"

#include <algorithm>

#include "player/channel_records.h"
#include "player/sequencer/envelope_step.h"
#include "player/sequencer/effects/row_context.h"
#include "player/song_model.h"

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

  channel.VolEnvPoint = segment;
  channel.VolEnvDone = segment == last;
  if (segment == last) {
    channel.VolEnvVolume = points[last].Y;
    return;
  }

  const EnvelopePoint& from = points[segment];
  const EnvelopePoint& to = points[segment + 1];
  const int32_t slope = EnvelopeSlope(from, to);
  channel.VolEnvTick = param;
  channel.VolEnvSlope = slope;
  channel.VolEnvValue16 = static_cast<int32_t>(static_cast<int64_t>(from.Y) * 65536 +
                                               (static_cast<int64_t>(param) - from.X) * slope);
  channel.VolEnvVolume = channel.VolEnvValue16 >> 16;
  channel.VolEnvPoint = segment + 1;
}
