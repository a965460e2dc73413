#pragma once
// The effect column's two tables of handlers, indexed by the effect number:
// the row start (tick 0) and the later ticks of a row. The handlers live
// with their family, both halves of an effect side by side:
// pitch_effects.h, vibrato_tremolo.h, volume_effects.h, panning_effects.h,
// note_effects.h and flow_effects.h. Most effects only store their
// parameter at the row start and act on the later ticks.

#include <cstdint>

#include "player/sequencer/effects/effect_context.h"

struct MusicChannel;

// Runs the row-start handler of effect 1..0x21 with its parameter; effect 0
// and higher numbers have nothing to do at the row start.
void RunRowEffect(uint8_t effect, uint8_t param, MusicChannel& channel, RowContext& context);

// Runs the later-tick handler of effect 0..0x1D; higher numbers have none.
void RunTickEffect(uint8_t effect, uint8_t param, MusicChannel& channel, TickContext& context);
