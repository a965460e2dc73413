#pragma once
// The effect column's two tables of handlers, indexed by the effect number:
// the row start (tick 0) and the later ticks of a row. The handlers live
// with their family, both halves of an effect side by side:
// pitch_effects.h, vibrato_tremolo.h, volume_effects.h, panning_effects.h,
// note_effects.h and flow_effects.h. Most effects only store their
// parameter at the row start and act on the later ticks.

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

// Runs the row-start handler of effect 1..0x21 with its parameter; effect 0
// and higher numbers have nothing to do at the row start.
void RunRowEffect(uint8_t effect, uint8_t param, MusicChannel& channel, RowContext& context);

// Runs the later-tick handler of effect 0..0x1D; higher numbers have none.
void RunTickEffect(uint8_t effect, uint8_t param, MusicChannel& channel, TickContext& context);

// Only a non-zero parameter (or nibble) is stored, so that a zero one
// repeats the effect with its last value.
inline void StoreIfSet(uint8_t& memory, uint8_t value) {
  if (value != 0) memory = value;
}
