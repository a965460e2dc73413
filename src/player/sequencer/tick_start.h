#pragma once
// The start of a tick, the sequencer's one step as the block fill runs it:
// on tick 0 the row start (the order and row asked for are taken over,
// ProcessRow plays the row, and a row that asked for no jump is followed by
// the natural advance), on every other tick ProcessTick; then the tick's
// length and the tick counter. Tests step the sequencer through it too.

struct PlayerState;

// Starts the tick that is due: TickFramesLeft becomes its length and Tick
// moves on, back to 0 after Speed + PatternDelayTicks ticks. Returns false
// when a song played without looping has reached its end, which shows at
// the row start of its last row; the tick's length and counter are then
// left as they were.
bool StartTick(PlayerState& player);
