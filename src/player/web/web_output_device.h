#pragma once
// The output device of the browser build. The page's audio worklet plays
// the ring: it takes frames off it at the audio clock's pace, as a waveform
// device loops over its one buffer, and the play position is what it took.

#include <cstdint>

struct WebOutputDevice {
  const std::int16_t* Ring = nullptr;  // the player's OutputRing, once prepared
  bool Started = false;
  // Bytes played since the start; wraps at 2^32, a multiple of the ring's
  // size, so the position within the ring runs on smoothly.
  std::uint32_t PlayedBytes = 0;
};
