#pragma once
// The row-start (tick 0) handlers of the effect column, in a table indexed
// by the effect number.

#include <cstdint>

struct MusicChannel;
struct RowContext;

// Runs the tick-0 handler of effect 1..0x21 with its parameter; effect 0 and
// higher numbers have nothing to do at the row start.
void RunRowEffect(uint8_t effect, uint8_t param, MusicChannel& channel, RowContext& context);
