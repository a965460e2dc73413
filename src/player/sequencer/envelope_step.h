#pragma once
// One tick of a volume or panning envelope, and the per-tick envelope and
// fade-out sequence of a channel that row and tick processing run.

#include <cstdint>

struct EnvelopePoint;
struct MusicChannel;
struct XmInstrument;

// Advances the volume (which = FlagVolume) or panning (which = FlagPanning)
// envelope of the channel by one tick and ORs `which` into UpdateFlags.
// Call it only when the matching envelope type has bit 0 set. Point, loop
// and sustain numbers beyond the envelope's twelve points are never read.
void StepEnvelope(MusicChannel& channel, const XmInstrument& instrument, uint8_t which);

// The 16.16 change per tick on the segment from one point to the next; 0
// when both lie on the same tick.
int32_t EnvelopeSlope(const EnvelopePoint& from, const EnvelopePoint& to);

// The envelope and fade-out step that row and tick processing run for a
// channel before its effect: both envelopes, then the fade-out of a
// released note. atRowStart selects the row-start variant (a released note
// without a volume envelope is cut; FlagVolume is left to the row start).
void StepEnvelopesAndFadeOut(MusicChannel& channel, const XmInstrument& instrument,
                             bool atRowStart);
