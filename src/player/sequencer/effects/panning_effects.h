#pragma once
// The panning effects, both halves of each: set panning 8 and E8x, and the
// panning slide P, whose memory is MusicChannel::PanSlideSpeed.

#include <cstdint>

struct MusicChannel;
struct RowContext;
struct TickContext;

// At the row start.
void SetPanning(uint8_t param, MusicChannel& channel, RowContext& context);
void SetCoarsePanning(uint8_t y, MusicChannel& channel, RowContext& context);
void SetUpPanningSlide(uint8_t param, MusicChannel& channel, RowContext& context);

// On the later ticks.
void PanningSlide(uint8_t param, MusicChannel& channel, TickContext& context);
