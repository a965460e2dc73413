#pragma once
// Which instrument and sample a channel plays, worked out from its Note and
// Instrument as they stand.

struct MusicChannel;
struct PlayerState;
struct XmInstrument;
struct XmSample;

struct ChannelSound {
  const XmInstrument* Instrument;  // never null: a silent stand-in when the song has none
  XmSample* Sample;          // never null: EmptySample when the note maps to no sample
};

ChannelSound FindChannelSound(PlayerState& player, const MusicChannel& channel);
