#pragma once
// The row-start handler of effect L, which moves the volume envelope.

#include <cstdint>

struct MusicChannel;
struct RowContext;

void EnvelopePosition(uint8_t param, MusicChannel& channel, RowContext& context);
