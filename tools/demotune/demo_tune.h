// The demo tune: a short song in A minor (Am, F, C, G) with a lead and its
// echo, bass, an arpeggiated pad and drums, every instrument synthesized
// here. It loops seamlessly, so it suits a program that plays it for as
// long as its window is open.
#pragma once

#include <cstdint>
#include <vector>

#include "xm_writer.h"

xmwriter::Module DemoTune();

// The tune as XM bytes.
std::vector<std::uint8_t> DemoTuneBytes();

// The tune spread over more channels (up to 64) for benchmarks: channel c
// plays part c mod 6, so every channel is busy all the time.
std::vector<std::uint8_t> DemoTuneOnChannels(std::uint16_t channels);
