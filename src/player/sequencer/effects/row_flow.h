#pragma once
// The row-start handlers of the effects that decide which row plays next:
// position jump B, pattern break D, pattern loop E6y and pattern delay EEy.
// They only leave their wish in NextOrder and NextRow (or PatternDelayTicks);
// the tick start applies it at the next row start. Channels run in
// ascending order, so a later channel overrides an earlier one.

#include <cstdint>

struct MusicChannel;
struct RowContext;

void PositionJump(uint8_t param, MusicChannel& channel, RowContext& context);
void PatternBreak(uint8_t param, MusicChannel& channel, RowContext& context);
void PatternLoop(uint8_t y, MusicChannel& channel, RowContext& context);
void PatternDelay(uint8_t y, MusicChannel& channel, RowContext& context);
