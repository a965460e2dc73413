// The numbers of the effect column and of the volume column, named once.
//
// Effects are numbered as XM stores them: 0..F, then G (0x10), H, I and on,
// so that K is 0x14, L 0x15, P 0x19, R 0x1B, T 0x1D and X 0x21. Effect E
// carries a sub-effect in the high nibble of its parameter. A volume-column
// byte carries its command in the high nibble and its value in the low one.
// Numbers not named here do nothing.
#pragma once

#include <cstddef>
#include <cstdint>

enum Effect : uint8_t {
  EffectArpeggio = 0x00,
  EffectPortaUp = 0x01,
  EffectPortaDown = 0x02,
  EffectTonePorta = 0x03,
  EffectVibrato = 0x04,
  EffectTonePortaVolumeSlide = 0x05,
  EffectVibratoVolumeSlide = 0x06,
  EffectTremolo = 0x07,
  EffectSetPanning = 0x08,
  EffectSampleOffset = 0x09,
  EffectVolumeSlide = 0x0A,
  EffectPositionJump = 0x0B,
  EffectSetVolume = 0x0C,
  EffectPatternBreak = 0x0D,
  EffectExtended = 0x0E,
  EffectSpeedOrTempo = 0x0F,
  EffectSetGlobalVolume = 0x10,    // G
  EffectGlobalVolumeSlide = 0x11,  // H
  EffectKeyOff = 0x14,             // K
  EffectEnvelopePosition = 0x15,   // L
  EffectPanningSlide = 0x19,       // P
  EffectMultiRetrigger = 0x1B,     // R
  EffectTremor = 0x1D,             // T
  EffectExtraFinePorta = 0x21,     // X
};

// Entries of the row-start table (up to X) and of the later-tick table (up
// to T); higher numbers have no handler there.
inline constexpr size_t kRowEffectCount = EffectExtraFinePorta + 1;
inline constexpr size_t kTickEffectCount = EffectTremor + 1;

// Sub-effects of effect E.
enum ExtendedEffect : uint8_t {
  ExtendedFinePortaUp = 0x1,
  ExtendedFinePortaDown = 0x2,
  ExtendedGlissandoControl = 0x3,
  ExtendedVibratoControl = 0x4,
  ExtendedSetFineTune = 0x5,
  ExtendedPatternLoop = 0x6,
  ExtendedTremoloControl = 0x7,
  ExtendedSetPanning = 0x8,
  ExtendedRetrigger = 0x9,
  ExtendedFineVolumeSlideUp = 0xA,
  ExtendedFineVolumeSlideDown = 0xB,
  ExtendedNoteCut = 0xC,
  ExtendedNoteDelay = 0xD,
  ExtendedPatternDelay = 0xE,
};

// Sub-effects of effect X.
enum ExtraFineEffect : uint8_t {
  ExtraFinePortaUp = 0x1,
  ExtraFinePortaDown = 0x2,
};

// Volume-column commands.
enum VolumeColumnCommand : uint8_t {
  VolumeColumnSetVolume = 0x1,      // 0x10..0x50: volume 0..64, over five nibbles
  VolumeColumnSetVolumeLast = 0x5,  // 0x51..0x5F do nothing
  VolumeColumnSlideDown = 0x6,
  VolumeColumnSlideUp = 0x7,
  VolumeColumnFineDown = 0x8,
  VolumeColumnFineUp = 0x9,
  VolumeColumnVibratoSpeed = 0xA,
  VolumeColumnVibrato = 0xB,
  VolumeColumnSetPanning = 0xC,
  VolumeColumnPanningSlideLeft = 0xD,
  VolumeColumnPanningSlideRight = 0xE,
  VolumeColumnTonePorta = 0xF,
};

// Sub-effects and volume-column commands, one per nibble value.
inline constexpr size_t kNibbleValues = 16;

constexpr uint8_t HighNibble(uint8_t value) { return value >> 4; }
constexpr uint8_t LowNibble(uint8_t value) { return value & 0x0F; }
