#include "player/row_effects.h"

#include <array>

#include "player/channel_records.h"
#include "player/row_context.h"
#include "player/song_loader.h"
#include "player/song_model.h"
#include "player/tick_processing.h"

// Most effects only store their parameter here and act on the later ticks.
// "if p" in the comments means only a non-zero parameter is stored, so that a
// zero parameter repeats the effect with its last value.

namespace {

using RowEffectHandler = void (*)(uint8_t param, MusicChannel& channel, RowContext& context);

constexpr uint8_t High(uint8_t param) { return param >> 4; }
constexpr uint8_t Low(uint8_t param) { return param & 0x0F; }

void StoreIfSet(uint8_t& memory, uint8_t value) {
  if (value != 0) memory = value;
}

void Nothing(uint8_t, MusicChannel&, RowContext&) {}

void PortaUp(uint8_t param, MusicChannel& channel, RowContext&) { StoreIfSet(channel.PortaUpSpeed, param); }

void PortaDown(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.PortaDownSpeed, param);
}

// The row's note becomes the target; the playing sample and its pitch stay.
void AimTonePorta(MusicChannel& channel) {
  channel.PortaTarget = channel.NotePeriod;
  channel.UpdateFlags &= static_cast<uint8_t>(~(FlagStart | FlagPitch));
}

void TonePorta(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.PortaSpeed, param);
  AimTonePorta(channel);
}

void Vibrato(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.VibratoSpeed, High(param));
  if (Low(param) != 0) channel.VibratoDepth = static_cast<int8_t>(Low(param));
  VibratoStep(channel);
}

void TonePortaVolumeSlide(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.VolSlideSpeed, param);
  AimTonePorta(channel);
}

void VibratoVolumeSlide(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.VolSlideSpeed, param);
  VibratoStep(channel);
}

void Tremolo(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.TremoloSpeed, High(param));
  if (Low(param) != 0) channel.TremoloDepth = static_cast<int8_t>(Low(param));
}

void SetPanning(uint8_t param, MusicChannel& channel, RowContext&) {
  channel.Panning = param;
  channel.UpdateFlags |= FlagPanning;
}

void VolumeSlide(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.VolSlideSpeed, param);
}

// Values above 64 are left for the channel update to clamp.
void SetVolume(uint8_t param, MusicChannel& channel, RowContext&) { channel.Volume = param; }

// Acts at once: the block fill reads Speed and SamplesPerTick after this
// tick's processing.
void SetSpeedOrTempo(uint8_t param, MusicChannel&, RowContext& context) {
  if (param < 0x20) {
    context.Song->Speed = param;
  } else {
    SetTempo(*context.Song, param);
  }
}

void SetGlobalVolume(uint8_t param, MusicChannel&, RowContext& context) {
  context.Song->GlobalVolume = param > 64 ? 64 : param;
}

void GlobalVolumeSlide(uint8_t param, MusicChannel&, RowContext& context) {
  StoreIfSet(context.Song->GlobalVolSlideSpeed, param);
}

void PanningSlide(uint8_t param, MusicChannel& channel, RowContext&) {
  if (param == 0) return;
  channel.PanSlideSpeed = param;
  channel.UpdateFlags |= FlagPanning;
}

// Both nibbles are taken together, a zero one included.
void MultiRetrigger(uint8_t param, MusicChannel& channel, RowContext&) {
  if (param == 0) return;
  channel.RetrigVolumeOp = High(param);
  channel.RetrigInterval = Low(param);
}

void Tremor(uint8_t param, MusicChannel& channel, RowContext&) {
  if (param != 0) {
    channel.TremorOn = High(param);
    channel.TremorOff = Low(param);
  }
  TremorStep(channel);
}

void ExtraFinePorta(uint8_t param, MusicChannel& channel, RowContext&) {
  if (High(param) == 1) {
    StoreIfSet(channel.XFineUpSpeed, Low(param));
    channel.Period -= channel.XFineUpSpeed;
  } else if (High(param) == 2) {
    StoreIfSet(channel.XFineDownSpeed, Low(param));
    channel.Period += channel.XFineDownSpeed;
  }
}

// Effect E: the sub-effect is the high nibble, its argument the low one.

void FinePortaUp(uint8_t y, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.FinePortaUpSpeed, y);
  channel.Period -= 4 * channel.FinePortaUpSpeed;
}

void FinePortaDown(uint8_t y, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.FinePortaDownSpeed, y);
  channel.Period += 4 * channel.FinePortaDownSpeed;
}

void VibratoControl(uint8_t y, MusicChannel& channel, RowContext&) {
  channel.WaveControl = static_cast<uint8_t>((channel.WaveControl & 0xF0) | y);
}

// Changes the sample record itself, so every later note of the sample on any
// channel hears it. The silent stand-in sample is left untouched.
void SetFineTune(uint8_t y, MusicChannel&, RowContext& context) {
  if (context.Sample != context.EmptySample) context.Sample->FineTune = static_cast<int8_t>(y);
}

void TremoloControl(uint8_t y, MusicChannel& channel, RowContext&) {
  channel.WaveControl = static_cast<uint8_t>((channel.WaveControl & 0x0F) | (y << 4));
}

void SetCoarsePanning(uint8_t y, MusicChannel& channel, RowContext&) {
  channel.Panning = 16 * y;
  channel.UpdateFlags |= FlagPanning;
}

// EAy and EBy share one signed memory, so a zero nibble repeats whichever of
// the two last had a step, in its own direction.
void FineVolumeSlideUp(uint8_t y, MusicChannel& channel, RowContext&) {
  if (y != 0) channel.FineVolSlide = static_cast<int8_t>(-y);
  channel.Volume -= channel.FineVolSlide;
}

void FineVolumeSlideDown(uint8_t y, MusicChannel& channel, RowContext&) {
  if (y != 0) channel.FineVolSlide = static_cast<int8_t>(y);
  channel.Volume -= channel.FineVolSlide;
}

// Holds the row's note back: the channel keeps sounding as before until the
// delay runs out on a later tick.
void NoteDelay(uint8_t, MusicChannel& channel, RowContext& context) {
  channel.Period = context.SavedPeriod;
  channel.Volume = context.SavedVolume;
  channel.Panning = context.SavedPanning;
  channel.UpdateFlags = 0;
}

constexpr std::array<RowEffectHandler, 16> kExtendedEffects = {
    Nothing,              // E0y
    FinePortaUp,          // E1y
    FinePortaDown,        // E2y
    Nothing,              // E3y glissando control
    VibratoControl,       // E4y
    SetFineTune,          // E5y
    PatternLoop,          // E6y
    TremoloControl,       // E7y
    SetCoarsePanning,     // E8y
    Nothing,              // E9y retrigger, on later ticks
    FineVolumeSlideUp,    // EAy
    FineVolumeSlideDown,  // EBy
    Nothing,              // ECy note cut, on later ticks
    NoteDelay,            // EDy
    PatternDelay,         // EEy
    Nothing,              // EFy
};

void Extended(uint8_t param, MusicChannel& channel, RowContext& context) {
  kExtendedEffects[High(param)](Low(param), channel, context);
}

constexpr size_t kRowEffectCount = 0x22;

constexpr std::array<RowEffectHandler, kRowEffectCount> MakeRowEffects() {
  std::array<RowEffectHandler, kRowEffectCount> table{};
  table.fill(Nothing);
  table[0x01] = PortaUp;
  table[0x02] = PortaDown;
  table[0x03] = TonePorta;
  table[0x04] = Vibrato;
  table[0x05] = TonePortaVolumeSlide;
  table[0x06] = VibratoVolumeSlide;
  table[0x07] = Tremolo;
  table[0x08] = SetPanning;
  table[0x09] = SampleOffset;
  table[0x0A] = VolumeSlide;
  table[0x0B] = PositionJump;
  table[0x0C] = SetVolume;
  table[0x0D] = PatternBreak;
  table[0x0E] = Extended;
  table[0x0F] = SetSpeedOrTempo;
  table[0x10] = SetGlobalVolume;    // G
  table[0x11] = GlobalVolumeSlide;  // H
  // K (0x14) releases the note inside the row start itself.
  table[0x15] = EnvelopePosition;  // L
  table[0x19] = PanningSlide;      // P
  table[0x1B] = MultiRetrigger;    // R
  table[0x1D] = Tremor;            // T
  table[0x21] = ExtraFinePorta;    // X
  return table;
}

constexpr std::array<RowEffectHandler, kRowEffectCount> kRowEffects = MakeRowEffects();

}  // namespace

void RunRowEffect(uint8_t effect, uint8_t param, MusicChannel& channel, RowContext& context) {
  if (effect < kRowEffectCount) kRowEffects[effect](param, channel, context);
}
