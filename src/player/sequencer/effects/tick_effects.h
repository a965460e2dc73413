#pragma once
// The later-tick handlers of the effect column, in a table indexed by the
// effect number.

#include <cstdint>

struct MusicChannel;
struct PatternCell;
struct XmSample;
struct XmSong;

struct TickContext {
  XmSong* Song;
  XmSample* Sample;         // what the channel plays on this tick
  const PatternCell* Cell;  // the row's cell, read again on every tick
};

// Runs the later-tick handler of effect 0..0x1D; higher numbers have none.
void RunTickEffect(uint8_t effect, uint8_t param, MusicChannel& channel, TickContext& context);
