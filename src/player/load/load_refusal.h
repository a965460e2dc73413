// Why LoadSong turned a module down. The player itself never shows it (a
// module it cannot play is simply not played); the tools that take modules
// from people name it, so they can mend the module.
#pragma once

#include <cstdint>
#include <string>

enum class LoadRefusalReason : uint8_t {
  None = 0,          // the module loaded
  NoPatterns,        // the header's pattern count is 0
  SongLength,        // Value: the song length, 0 or above kMaxSongLength
  ChannelCount,      // Value: the low byte of the channel count, 0 or above kMaxChannels
  OutOfMemory,       // a block the arena would not give (Instrument, Sample: whose)
  TooManySamples,    // Instrument; Value: its sample count, above kMaxInstrumentSamples
  SampleHeaderSize,  // Instrument; Value: its sample header size, above kMaxSampleHeaderSize
  SampleTooLong,     // Instrument, Sample; Value: the length in frames, kMaxSampleFrames or more
};

struct LoadRefusal {
  LoadRefusalReason Reason;
  uint32_t Instrument;  // counted from 1; 0 when the refusal is not about one
  uint32_t Sample;      // counted from 1 within the instrument; 0 likewise
  uint64_t Value;
};

// One line for a person, e.g. "instrument 5 has 23 samples; the player
// takes at most 16"; empty for Reason None.
std::string LoadRefusalText(const LoadRefusal& refusal);
