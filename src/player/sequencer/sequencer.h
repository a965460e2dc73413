#pragma once
// The sequencer, one tick at a time: the row start (tick 0 of a row) reads
// the row's cells, takes over notes, instruments and volume-column
// commands, runs the row-start effects and updates the voices; every later
// tick of the row runs the volume column's and the effects' later-tick
// halves, the envelopes and the voices. StartTick is the step as the block
// fill runs it; tests step the sequencer through it too.

struct MusicChannel;
struct PlayerState;
struct XmInstrument;
struct XmPattern;
struct XmSample;

// Starts the tick that is due: on tick 0 the order and row asked for are
// taken over, ProcessRow plays the row, and a row that asked for no jump is
// followed by the natural advance; on every other tick ProcessTick. Then
// TickFramesLeft becomes the tick's length and Tick moves on, back to 0
// after Speed + PatternDelayTicks ticks. Returns false when a song played
// without looping has reached its end, which shows at the row start of its
// last row; the tick's length and counter are then left as they were.
bool StartTick(PlayerState& player);

// Plays row Row of the pattern that Orders names at OrderPos on every channel
// of player.Song and returns that pattern, whose RowCount decides the next
// row. A row at or past the pattern's end plays as a row of empty cells.
XmPattern* ProcessRow(PlayerState& player);

// Runs the later-tick work of the current row on every channel.
void ProcessTick(PlayerState& player);

// Which instrument and sample a channel plays, worked out from its Note and
// Instrument as they stand.
struct ChannelSound {
  const XmInstrument* Instrument;  // never null: a silent stand-in when the song has none
  XmSample* Sample;                // never null: EmptySample when the note maps to no sample
};

ChannelSound FindChannelSound(PlayerState& player, const MusicChannel& channel);
