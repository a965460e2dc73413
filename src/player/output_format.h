// What the player sends to its device: 16-bit signed stereo PCM at 48000
// frames per second, written into a ring of 16 blocks of 1024 frames that
// the device loops over. Every part of the player and both platform devices
// take these numbers from here.
#pragma once

#include <cstdint>

inline constexpr uint32_t kFrameRate = 48000;   // output frames per second
inline constexpr uint32_t kOutputChannels = 2;  // left, right, interleaved
inline constexpr uint32_t kBitsPerSample = 16;
inline constexpr uint32_t kFrameBytes = kOutputChannels * kBitsPerSample / 8;

inline constexpr uint32_t kRingBlocks = 16;    // blocks of OutputRing
inline constexpr uint32_t kBlockFrames = 1024;  // frames per block
inline constexpr uint32_t kBlockSamples = kBlockFrames * kOutputChannels;
inline constexpr uint32_t kBlockBytes = kBlockFrames * kFrameBytes;
inline constexpr uint32_t kOutputRingBytes = kRingBlocks * kBlockBytes;  // 65536
