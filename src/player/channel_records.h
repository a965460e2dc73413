// Per-channel sequencer state and the voices the mixer plays.
//
// Every song channel n owns one MusicChannel and the two MixVoice records
// 2n and 2n + 1, so a new note can start on one voice while the previous
// note fades out on the other. The loader takes all of them from the song's
// arena, zero-filled; only MusicChannel::Voice and MixVoice::StepWhole start
// non-zero.
#pragma once

#include <cstdint>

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

// Where one envelope of a channel stands on its points.
struct EnvelopeCursor {
  int32_t Tick;   // ticks since the envelope began
  int32_t Point;  // index of the point being approached
  int32_t Slope;  // change per tick, 16.16
  uint8_t Done;   // non-zero once the last point is reached
};

// What a new instrument number and a delayed note start set back to zero as
// a whole: both envelopes begin again, so does the auto-vibrato, and the
// release is undone. The envelopes' values are not part of it.
struct EnvelopeState {
  EnvelopeCursor Volume;
  EnvelopeCursor Panning;
  int32_t AutoVibSweep;  // sweep counter, 0 .. the instrument's sweep
  int32_t AutoVibPos;    // position 0..255
  uint8_t KeyOff;        // non-zero once the note has been released
};

// The effect memories: what an effect keeps of the parameters it was
// given, so that a zero parameter repeats it. Each lasts across rows,
// notes, instruments and patterns.

// The portamentos' speeds.
struct PortaMemory {
  uint8_t UpSpeed;         // effect 1
  uint8_t DownSpeed;       // effect 2
  uint8_t FineUpSpeed;     // E1x
  uint8_t FineDownSpeed;   // E2x
  uint8_t XFineUpSpeed;    // X1x
  uint8_t XFineDownSpeed;  // X2x
};

// Tone portamento: effects 3 and 5, volume column Fx.
struct TonePortaMemory {
  int32_t Target;  // the period it heads for
  uint8_t Speed;   // the volume column stores 16 times its nibble
};

// One oscillator of a channel: the vibrato (effects 4 and 6, volume column
// Ax and Bx, control E4x) or the tremolo (effect 7, control E7x).
struct OscillatorMemory {
  uint8_t Pos;  // 0..63
  uint8_t Speed;
  int8_t Depth;
  // The low two bits choose the waveform; 4 or more keeps the position when
  // a new instrument arrives.
  uint8_t Control;
};

// Effect T: the channel sounds for On + 1 ticks, then is silent for Off + 1.
struct TremorMemory {
  uint8_t Count;  // ticks into the cycle
  uint8_t On;
  uint8_t Off;
};

// Effect R.
struct RetrigMemory {
  uint8_t VolumeOp;  // high nibble of the parameter
  uint8_t Interval;  // low nibble: ticks between starts
};

// Effect E6x.
struct PatternLoopMemory {
  int32_t Row;    // where the loop starts
  uint8_t Count;  // jumps back still to make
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
  EnvelopeState Envelopes;
  int32_t VolEnvValue16;  // 16.16
  int32_t VolEnvVolume;   // 0..64
  int32_t FadeOut;        // 0..65536
  int32_t PanEnvValue16;  // 16.16
  int32_t PanEnvPanning;  // 0..64, 32 = centre
  int32_t NotePeriod;     // of the last note, also when it only set a target
  uint8_t RealNote;       // note plus the sample's relative note
  uint8_t LastEffect;     // the effect of the row before

  PortaMemory Porta;
  TonePortaMemory TonePorta;
  OscillatorMemory Vibrato;
  OscillatorMemory Tremolo;
  TremorMemory Tremor;
  RetrigMemory Retrig;
  PatternLoopMemory Loop;
  int32_t SampleOffset;   // effect 9, in frames
  uint8_t VolSlideSpeed;  // effects A, 5 and 6 share it
  int8_t FineVolSlide;    // EAx stores -x, EBx stores +x
  uint8_t PanSlideSpeed;  // effect P
};

struct MixVoice {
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
  const XmSample* Sample;     // null = idle, skipped by the mixer
  uint32_t PositionFraction;  // 2^-32 units
  int32_t CurrentRight;       // 0..255 scale
  int32_t CurrentLeft;
  uint16_t RampFramesLeft;  // 0 = no ramp running
  uint8_t Backward;         // 1 while a ping-pong loop runs backwards
};
