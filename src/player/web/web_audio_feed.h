#pragma once
// The audio thread of the browser build. A page has no thread that could
// sleep and poll the device, so the audio worklet calls in for every
// stretch it plays: the frames come off the ring, and the blocks the device
// has left behind are filled again at once, as the audio thread fills them.

#include <cstdint>

struct PlayerState;

// The most frames one call takes: a render quantum is 128 frames, and a
// block is the most a device could ask for in one go.
inline constexpr std::uint32_t kMostFeedFrames = 1024;

// Copies the next frames frames of the ring (interleaved stereo) to out,
// moves the device's position on and fills every block it has finished.
// Returns false, leaving out as it was, when no song plays or frames is
// above kMostFeedFrames.
bool PlayNextFrames(PlayerState& player, std::int16_t* out, std::uint32_t frames);
