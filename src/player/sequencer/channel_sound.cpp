#include "player/sequencer/channel_sound.h"

#include "player/player_state.h"

namespace {

// A song without instruments still names instrument 0 on every channel; it
// plays this one: no envelopes, no fade-out, every note mapped to no sample.
const XmInstrument NoInstrument{};

}  // namespace

ChannelSound FindChannelSound(PlayerState& player, const MusicChannel& channel) {
  XmSong& song = player.Song;
  const unsigned instrumentCount = song.InstrumentCount & 0xFFu;
  const XmInstrument* instrument =
      channel.Instrument < instrumentCount ? &song.Instruments[channel.Instrument] : &NoInstrument;
  XmSample* sample = &player.EmptySample;
  if (channel.Note < kSampleMapNotes) {
    const unsigned number = instrument->SampleMap[channel.Note];
    if (number < kMaxInstrumentSamples && instrument->Samples[number] != nullptr) {
      sample = instrument->Samples[number];
    }
  }
  return {instrument, sample};
}
