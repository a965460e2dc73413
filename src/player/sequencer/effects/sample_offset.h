#pragma once
// The row-start handler of effect 9, the sample offset.

#include <cstdint>

struct MusicChannel;
struct RowContext;

void SampleOffset(uint8_t param, MusicChannel& channel, RowContext& context);
