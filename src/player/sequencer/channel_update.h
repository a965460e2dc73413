#pragma once
// Per-tick channel update: auto-vibrato, voice switching at a new note, and
// the voice's final volume, side volumes and step. The envelopes and the
// fade-out that come before it are in envelope_step.h.

struct MusicChannel;
struct XmInstrument;
struct XmSample;
struct XmSong;

// Turns the channel state into what its voice plays: auto-vibrato, the voice
// switch at a new note (FlagStart), final volume, panning and playback step.
// `sample` is the sample the channel's note selects, or EmptySample.
void UpdateChannel(const XmSong& song, MusicChannel& channel, const XmSample* sample,
                   const XmInstrument& instrument);
