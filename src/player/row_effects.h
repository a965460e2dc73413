#pragma once
// The row-start (tick 0) handlers of the effect column.

#include <cstdint>

struct MusicChannel;
struct RowContext;

// Runs the tick-0 handler of effect 1..0x21 with its parameter; effect 0 and
// higher numbers have nothing to do at the row start.
void RunRowEffect(uint8_t effect, uint8_t param, MusicChannel& channel, RowContext& context);

// Handlers that live in files of their own, one concept each.
void PositionJump(uint8_t param, MusicChannel& channel, RowContext& context);
void PatternBreak(uint8_t param, MusicChannel& channel, RowContext& context);
void PatternLoop(uint8_t param, MusicChannel& channel, RowContext& context);
void PatternDelay(uint8_t param, MusicChannel& channel, RowContext& context);
void SampleOffset(uint8_t param, MusicChannel& channel, RowContext& context);
void EnvelopePosition(uint8_t param, MusicChannel& channel, RowContext& context);
