/*
 * Moves a channel's Panning and raises FlagPanning with each change. The slide has two halves: the
 * row start only stores a non-zero parameter in PanSlideSpeed, and the tick half ignores its own
 * parameter and steps from that memory.
 */
#include "player/sequencer/effects/panning_effects.h"

#include <algorithm>

#include "player/channel_records.h"
#include "player/sequencer/effects/effect_numbers.h"

void SetPanning(uint8_t param, MusicChannel& channel, RowContext&) {
  channel.Panning = param;
  channel.UpdateFlags |= FlagPanning;
}

// E8y: sixteen steps across.
void SetCoarsePanning(uint8_t y, MusicChannel& channel, RowContext&) {
  // The highest y, 15, gives 240, short of the 255 SetPanning can store.
  channel.Panning = 16 * y;
  channel.UpdateFlags |= FlagPanning;
}

void SetUpPanningSlide(uint8_t param, MusicChannel& channel, RowContext&) {
  if (param == 0) return;
  channel.PanSlideSpeed = param;
  channel.UpdateFlags |= FlagPanning;
}

// A non-zero high nibble slides right by it, else the low nibble slides left.
void PanningSlide(uint8_t, MusicChannel& channel, TickContext&) {
  const uint8_t memory = channel.PanSlideSpeed;
  if (HighNibble(memory) != 0) {
    channel.Panning = std::min(channel.Panning + HighNibble(memory), kMaxPanning);
  } else {
    channel.Panning = std::max(channel.Panning - LowNibble(memory), 0);
  }
  channel.UpdateFlags |= FlagPanning;
}
