// Per-channel sequencer state and the voices the mixer plays.
//
// Every song channel n owns one MusicChannel and the two MixVoice records
// 2n and 2n + 1, so a new note can start on one voice while the previous
// note fades out on the other. The loader takes all of them from the song's
// arena, zero-filled; only MusicChannel::Voice and MixVoice::StepWhole start
// non-zero. Fields keep the order the sequencer and mixer rely on: the
// envelope block of MusicChannel is cleared as a whole, and the first twelve
// MixVoice fields are copied from one voice of a pair to the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct XmSample;
struct MixVoice;

// The scales the sequencer works on.
inline constexpr int32_t kMaxVolume = 64;          // channel, envelope and global volume: 0..64
inline constexpr int32_t kFullFadeOut = 65536;     // fade-out volume: 0..65536
inline constexpr int32_t kMaxPanning = 255;        // panning: 0 full left .. 255 full right
inline constexpr int32_t kCentrePanning = 128;
inline constexpr int32_t kPanEnvelopeCentre = 32;  // panning envelope: 0..64, 32 keeps the panning

// Bits of MusicChannel::UpdateFlags: what UpdateChannel recomputes this tick.
enum UpdateFlag : uint8_t {
  FlagPitch = 1,    // playback step from Period and PeriodOffset
  FlagVolume = 2,   // voice volume and side volumes
  FlagPanning = 4,  // voice panning and side volumes
  FlagStart = 8,    // start the sample anew
};

struct MusicChannel {
  uint8_t Note;         // last note given, 0..95
  uint8_t UpdateFlags;  // UpdateFlag bits
  uint8_t Instrument;   // instrument index counted from 0
  MixVoice* Voice;      // the voice of this channel's pair now sounding
  int32_t Period;
  int32_t Volume;        // 0..64 once UpdateChannel has clamped it
  int32_t VolumeOffset;  // tremolo / tremor, this tick only
  int32_t PeriodOffset;  // vibrato / arpeggio / auto-vibrato, this tick only
  int32_t Panning;       // 0..255, 128 = centre
  // Envelope block: from VolEnvTick to PanEnvDone, cleared as a whole by a
  // new instrument and by a delayed note start (ClearEnvelopeBlock).
  int32_t VolEnvTick;
  int32_t VolEnvPoint;
  int32_t VolEnvSlope;  // 16.16
  int32_t PanEnvTick;
  int32_t PanEnvPoint;
  int32_t PanEnvSlope;  // 16.16
  int32_t AutoVibSweep;
  int32_t AutoVibPos;
  uint8_t KeyOff;
  uint8_t VolEnvDone;
  uint8_t PanEnvDone;
  // End of the envelope block.
  int32_t VolEnvValue16;  // 16.16
  int32_t VolEnvVolume;   // 0..64
  int32_t FadeOut;        // 0..65536
  int32_t PanEnvValue16;  // 16.16
  int32_t PanEnvPanning;  // 0..64, 32 = centre
  int32_t NotePeriod;
  int32_t SampleOffset;  // frames
  int32_t PortaTarget;
  uint8_t LoopCount;
  int32_t LoopRow;
  uint8_t RealNote;
  uint8_t LastEffect;
  uint8_t PortaDownSpeed;
  uint8_t PortaUpSpeed;
  uint8_t XFineDownSpeed;
  uint8_t XFineUpSpeed;
  uint8_t VolSlideSpeed;
  uint8_t PanSlideSpeed;
  uint8_t RetrigVolumeOp;
  uint8_t RetrigInterval;
  uint8_t PortaSpeed;
  uint8_t VibratoPos;
  uint8_t VibratoSpeed;
  int8_t VibratoDepth;
  uint8_t TremoloPos;
  uint8_t TremoloSpeed;
  int8_t TremoloDepth;
  uint8_t TremorCount;
  uint8_t TremorOn;
  uint8_t TremorOff;
  uint8_t WaveControl;  // low nibble vibrato control, high nibble tremolo control
  int8_t FineVolSlide;  // EAx stores -x, EBx stores +x
  uint8_t FinePortaUpSpeed;
  uint8_t FinePortaDownSpeed;
};

struct MixVoice {
  // The first twelve fields, FinalVolume to RampStepLeft, travel to the other
  // voice of the pair at a new note (CopyVoiceHead).
  int32_t FinalVolume;   // 0..255, 255 = unity gain
  int32_t FinalPanning;  // 0 full left .. 255 full right
  int32_t StartOffset;   // frame at which the next new note starts
  int32_t TargetRight;   // 0..255 scale
  int32_t TargetLeft;    // 0..255 scale
  uint32_t Position;     // integer part of the play position, frames
  uint32_t StepFraction; // 2^-32 units
  uint32_t StepWhole;
  uint16_t RampTargetRight;
  uint16_t RampTargetLeft;
  float RampStepRight;
  float RampStepLeft;
  // End of the copied head.
  const XmSample* Sample;     // null = idle, skipped by the mixer
  uint32_t PositionFraction;  // 2^-32 units
  int32_t CurrentRight;       // 0..255 scale
  int32_t CurrentLeft;
  uint16_t RampFramesLeft;  // 0 = no ramp running
  uint8_t Backward;         // 1 while a ping-pong loop runs backwards
};

// Clears VolEnvTick .. PanEnvDone of a channel in one go.
inline void ClearEnvelopeBlock(MusicChannel& channel) {
  constexpr size_t first = offsetof(MusicChannel, VolEnvTick);
  constexpr size_t end = offsetof(MusicChannel, PanEnvDone) + sizeof(MusicChannel::PanEnvDone);
  std::memset(reinterpret_cast<unsigned char*>(&channel) + first, 0, end - first);
}

// Copies the twelve head fields (FinalVolume .. RampStepLeft) between voices.
inline void CopyVoiceHead(MixVoice& to, const MixVoice& from) {
  constexpr size_t end = offsetof(MixVoice, RampStepLeft) + sizeof(MixVoice::RampStepLeft);
  std::memcpy(&to, &from, end);
}
