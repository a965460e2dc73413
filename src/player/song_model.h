// The song as the player holds it: one XmSong with its patterns, instruments
// and samples, built for playback by LoadSong (load/song_loader.h), and the
// tempo as the length of a tick.
//
// Everything but XmSong and EmptySample lives in the song's arena
// (memory/player_alloc.h) and is referred to by plain pointers. After a load the
// counts, pointers and sample data stay fixed; playback only changes the
// playback fields of XmSong (TickFramesLeft .. PlayTimeMs, SamplesPerTick,
// GlobalVolSlideSpeed), the channel and voice records, and the FineTune of a
// sample record (effect E5x).
#pragma once

#include <cstdint>

struct MixVoice;
struct MusicChannel;

// Limits of the model. The loader rejects or clamps anything outside them, so
// code working on a loaded song can trust them.
inline constexpr uint32_t kMaxChannels = 64;         // ChannelCount is 1..kMaxChannels
inline constexpr uint32_t kMaxSongLength = 256;      // SongLength is 1..kMaxSongLength
inline constexpr uint32_t kOrderTableSize = 256;
inline constexpr uint32_t kMaxInstruments = 255;     // low byte of InstrumentCount
inline constexpr uint32_t kMaxInstrumentSamples = 16;
inline constexpr uint8_t kLastNote = 96;              // PatternCell::Note 1..kLastNote is a note
inline constexpr uint32_t kSampleMapNotes = kLastNote;  // one sample number per note
inline constexpr uint32_t kEnvelopePoints = 12;
inline constexpr uint32_t kMaxSampleHeaderSize = 40;
inline constexpr uint32_t kMaxSampleFrames = 0x400000;  // a Length at or above fails the load
inline constexpr uint32_t kGuardFrames = 3;              // frames after the last one of every sample
inline constexpr uint32_t kMissingPatternRows = 64;      // rows of a pattern the file lacks
inline constexpr uint8_t kPackedSampleMarker = 0xAD;     // XmSample::Packing of 4-bit packed data
inline constexpr uint16_t kLinearFrequencyFlag = 1;      // XmSong::Flags bit 0

// XmInstrument::VolumeType / PanningType bits.
enum EnvelopeTypeBit : uint8_t {
  EnvelopeOn = 1,
  EnvelopeSustain = 2,
  EnvelopeLoop = 4,
};

// XmSample::LoopType values (3 is kept as found and plays as no loop).
enum SampleLoopType : uint8_t {
  LoopNone = 0,
  LoopForward = 1,
  LoopPingPong = 2,
};

// One cell of a pattern, five bytes, as found in the file except that an
// Instrument above the song's instrument count reads 0.
struct PatternCell {
  uint8_t Note;           // 0 none, 1..kLastNote note, above it key-off
  uint8_t Instrument;     // 0 none, else counted from 1
  uint8_t VolumeCommand;
  uint8_t Effect;
  uint8_t EffectParam;
};
static_assert(sizeof(PatternCell) == 5);

struct XmPattern {
  uint16_t RowCount;
  uint16_t PackedSize;  // 0: the file stores no cells for this pattern
  PatternCell* Cells;   // RowCount x ChannelCount, row after row, channel 0 first
};

struct EnvelopePoint {
  uint16_t X;  // tick
  uint16_t Y;  // value, 0..64
};

// A sample and its frames, which follow the record in the same allocation.
// Data points at them: Length frames, then kGuardFrames guard frames; the
// frame at LoopStart + LoopLength holds the loop guard of a looped sample.
struct XmSample {
  int32_t Length;      // frames
  int32_t LoopStart;   // 0 <= LoopStart <= Length
  int32_t LoopLength;  // LoopStart + LoopLength <= Length; = Length when not looped
  uint8_t Volume;      // as found in the file, not clamped
  int8_t FineTune;
  uint8_t Is16Bit;
  uint8_t Panning;     // 0..255
  int8_t RelativeNote;
  uint8_t Packing;     // kPackedSampleMarker for 4-bit packed data
  uint8_t LoopType;    // SampleLoopType, or 3 as found
  const int16_t* Data; // Length + kGuardFrames frames, never null
};

struct XmInstrument {
  XmSample* Samples[kMaxInstrumentSamples];  // null beyond the sample count
  // From here on: the XM instrument header's extension, file order and width.
  uint8_t SampleMap[kSampleMapNotes];  // sample number per note; 16 and up = none
  EnvelopePoint VolumeEnvelope[kEnvelopePoints];
  EnvelopePoint PanningEnvelope[kEnvelopePoints];
  uint8_t VolumePointCount;   // 0..kEnvelopePoints after loading
  uint8_t PanningPointCount;  // 0..kEnvelopePoints after loading
  uint8_t VolumeSustain;      // the point numbers below are below the point
  uint8_t VolumeLoopStart;    // count whenever the matching type bit is set
  uint8_t VolumeLoopEnd;
  uint8_t PanningSustain;
  uint8_t PanningLoopStart;
  uint8_t PanningLoopEnd;
  uint8_t VolumeType;   // EnvelopeTypeBit; 0 when fewer than 2 points
  uint8_t PanningType;  // EnvelopeTypeBit; 0 when fewer than 2 points
  uint8_t VibratoType;
  uint8_t VibratoSweep;
  uint8_t VibratoDepth;
  uint8_t VibratoRate;
  uint16_t FadeOutStep;  // file's fade-out value x 2, wrapped to 16 bits
};

struct XmSong {
  XmPattern* Patterns;        // PatternCount records
  XmInstrument* Instruments;  // low byte of InstrumentCount records
  uint32_t TickFramesLeft;
  int32_t GlobalVolume;  // 0..64
  int32_t Tick;
  int32_t Speed;         // ticks per row
  int32_t OrderPos;
  int32_t Row;
  int32_t PatternDelayTicks;
  int32_t NextOrder;     // -1 for none
  int32_t NextRow;       // -1 for none
  uint32_t PlayTimeMs;
  uint32_t ChannelCount;  // 1..kMaxChannels
  MixVoice* Voices;        // 2 x ChannelCount; channel n owns 2n and 2n + 1
  MusicChannel* Channels;  // ChannelCount
  uint32_t SamplesPerTick;  // output frames per tick, never 0
  uint16_t SongLength;      // 1..kMaxSongLength
  uint16_t RestartPos;
  uint8_t HeaderChannels;
  uint8_t GlobalVolSlideSpeed;
  uint16_t PatternCount;     // every Orders entry below SongLength names one
  uint16_t InstrumentCount;  // only the low byte counts
  uint16_t Flags;            // kLinearFrequencyFlag
  uint16_t DefaultSpeed;
  uint16_t DefaultBpm;
  uint8_t Orders[kOrderTableSize];
};

// The frames of EmptySample: guard frames only, all zero.
extern const int16_t kEmptySampleFrames[kGuardFrames];

// The tempo in beats per minute as the length of a tick: SamplesPerTick =
// 120000 / bpm output frames, 120000 for bpm 0. Set by the loader from the
// module's default and by effect F.
void SetTempo(XmSong& song, uint32_t bpm);
