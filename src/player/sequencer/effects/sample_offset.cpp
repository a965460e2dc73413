#include "player/sequencer/effects/sample_offset.h"

#include "player/channel_records.h"
#include "player/sequencer/effects/row_context.h"
#include "player/song_model.h"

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
