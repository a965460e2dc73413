#pragma once
// The effects that decide which row plays next and how long a row lasts:
// position jump B, pattern break D, pattern loop E6x, pattern delay EEx and
// speed or tempo F. They act at the row start only; the jumps leave their
// wish in NextOrder and NextRow, which the tick start applies at the next
// row start. Channels run in ascending order, so a later channel overrides
// an earlier one.

#include <cstdint>

struct MusicChannel;
struct RowContext;

void PositionJump(uint8_t param, MusicChannel& channel, RowContext& context);
void PatternBreak(uint8_t param, MusicChannel& channel, RowContext& context);
void PatternLoop(uint8_t y, MusicChannel& channel, RowContext& context);
void PatternDelay(uint8_t y, MusicChannel& channel, RowContext& context);
void SetSpeedOrTempo(uint8_t param, MusicChannel& channel, RowContext& context);
