#pragma once
// What the effect handlers are handed besides their parameter and channel:
// the row start's view of the channel and a later tick's, and the rule by
// which an effect keeps its memory.

#include <cstdint>

struct MusicChannel;
struct PatternCell;
struct XmInstrument;
struct XmSample;
struct XmSong;

// What the row start knows about the channel it is working on.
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

// What a later tick knows about the channel it is working on.
struct TickContext {
  XmSong* Song;
  XmSample* Sample;         // what the channel plays on this tick
  const PatternCell* Cell;  // the row's cell, read again on every tick
};

using RowEffectHandler = void (*)(uint8_t param, MusicChannel& channel, RowContext& context);
using TickEffectHandler = void (*)(uint8_t param, MusicChannel& channel, TickContext& context);

// Only a non-zero parameter (or nibble) is stored, so that a zero one
// repeats the effect with its last value.
inline void StoreIfSet(uint8_t& memory, uint8_t value) {
  if (value != 0) memory = value;
}
