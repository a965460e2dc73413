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
