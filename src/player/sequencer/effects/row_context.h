#pragma once
// What the row start knows about the channel it is working on, handed to the
// row-start effect handlers.

#include <cstdint>

struct XmInstrument;
struct XmSample;
struct XmSong;

struct RowContext {
  XmSong* Song;
  const XmInstrument* Instrument;
  XmSample* Sample;
  // The player's silent sample, played where a note maps to no sample.
  const XmSample* EmptySample;
  // The cell asks for tone portamento (effect 3 or 5, or volume column Fx).
  bool TonePorta;
  // Period, volume and panning before the row's note and instrument: a note
  // delay puts them back until the note really starts.
  int32_t SavedPeriod;
  int32_t SavedVolume;
  int32_t SavedPanning;
  // Raised by a position jump for the rest of the row, so that a later
  // pattern break keeps the jump's order.
  bool JumpSeen;
};
