#include "player/sequencer/effects/row_effects.h"

#include "player/channel_records.h"
#include "player/sequencer/effects/effect_numbers.h"
#include "player/sequencer/effects/envelope_position.h"
#include "player/sequencer/effects/handler_table.h"
#include "player/sequencer/effects/oscillator.h"
#include "player/sequencer/effects/row_context.h"
#include "player/sequencer/effects/row_flow.h"
#include "player/sequencer/effects/sample_offset.h"
#include "player/song_model.h"
#include "player/tempo.h"
#include "player/sequencer/effects/tremor.h"

// Most effects go on over the later ticks of the row (tick_effects.cpp) and
// are only set up here: their parameter is stored, and some take a first
// step. Only a non-zero parameter (or nibble) is stored, so that a zero one
// repeats the effect with its last value.

namespace {

using RowEffectHandler = void (*)(uint8_t param, MusicChannel& channel, RowContext& context);

// F below this sets the speed, from it on the tempo.
constexpr uint8_t kFirstTempo = 0x20;

void StoreIfSet(uint8_t& memory, uint8_t value) {
  if (value != 0) memory = value;
}

void SetUpPortaUp(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.PortaUpSpeed, param);
}

void SetUpPortaDown(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.PortaDownSpeed, param);
}

// The row's note becomes the target; the playing sample and its pitch stay.
void AimTonePorta(MusicChannel& channel) {
  channel.PortaTarget = channel.NotePeriod;
  channel.UpdateFlags &= static_cast<uint8_t>(~(FlagStart | FlagPitch));
}

void SetUpTonePorta(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.PortaSpeed, param);
  AimTonePorta(channel);
}

// The speed is the high nibble, the depth the low one.
void StoreSpeedAndDepth(uint8_t param, uint8_t& speed, int8_t& depth) {
  StoreIfSet(speed, HighNibble(param));
  if (LowNibble(param) != 0) depth = static_cast<int8_t>(LowNibble(param));
}

void SetUpVibrato(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreSpeedAndDepth(param, channel.VibratoSpeed, channel.VibratoDepth);
  VibratoStep(channel);
}

void SetUpTonePortaVolumeSlide(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.VolSlideSpeed, param);
  AimTonePorta(channel);
}

void SetUpVibratoVolumeSlide(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.VolSlideSpeed, param);
  VibratoStep(channel);
}

// No step at the row start, unlike the vibrato.
void SetUpTremolo(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreSpeedAndDepth(param, channel.TremoloSpeed, channel.TremoloDepth);
}

void SetPanning(uint8_t param, MusicChannel& channel, RowContext&) {
  channel.Panning = param;
  channel.UpdateFlags |= FlagPanning;
}

void SetUpVolumeSlide(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.VolSlideSpeed, param);
}

// Values above 64 are left for the channel update to clamp.
void SetVolume(uint8_t param, MusicChannel& channel, RowContext&) { channel.Volume = param; }

// Acts at once: the block fill reads Speed and SamplesPerTick after this
// tick's processing.
void SetSpeedOrTempo(uint8_t param, MusicChannel&, RowContext& context) {
  if (param < kFirstTempo) {
    context.Song->Speed = param;
  } else {
    SetTempo(*context.Song, param);
  }
}

void SetGlobalVolume(uint8_t param, MusicChannel&, RowContext& context) {
  context.Song->GlobalVolume = param > kMaxVolume ? kMaxVolume : param;
}

void SetUpGlobalVolumeSlide(uint8_t param, MusicChannel&, RowContext& context) {
  StoreIfSet(context.Song->GlobalVolSlideSpeed, param);
}

void SetUpPanningSlide(uint8_t param, MusicChannel& channel, RowContext&) {
  if (param == 0) return;
  channel.PanSlideSpeed = param;
  channel.UpdateFlags |= FlagPanning;
}

// Both nibbles are taken together, a zero one included.
void SetUpMultiRetrigger(uint8_t param, MusicChannel& channel, RowContext&) {
  if (param == 0) return;
  channel.RetrigVolumeOp = HighNibble(param);
  channel.RetrigInterval = LowNibble(param);
}

void SetUpTremor(uint8_t param, MusicChannel& channel, RowContext&) {
  if (param != 0) {
    channel.TremorOn = HighNibble(param);
    channel.TremorOff = LowNibble(param);
  }
  TremorStep(channel);
}

void ExtraFinePorta(uint8_t param, MusicChannel& channel, RowContext&) {
  if (HighNibble(param) == ExtraFinePortaUp) {
    StoreIfSet(channel.XFineUpSpeed, LowNibble(param));
    channel.Period -= channel.XFineUpSpeed;
  } else if (HighNibble(param) == ExtraFinePortaDown) {
    StoreIfSet(channel.XFineDownSpeed, LowNibble(param));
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

// E3y (glissando control) does nothing; E9y and ECy act on later ticks.
constexpr auto kExtendedEffects = MakeHandlerTable<RowEffectHandler, kNibbleValues>({
    {ExtendedFinePortaUp, FinePortaUp},
    {ExtendedFinePortaDown, FinePortaDown},
    {ExtendedVibratoControl, VibratoControl},
    {ExtendedSetFineTune, SetFineTune},
    {ExtendedPatternLoop, PatternLoop},
    {ExtendedTremoloControl, TremoloControl},
    {ExtendedSetPanning, SetCoarsePanning},
    {ExtendedFineVolumeSlideUp, FineVolumeSlideUp},
    {ExtendedFineVolumeSlideDown, FineVolumeSlideDown},
    {ExtendedNoteDelay, NoteDelay},
    {ExtendedPatternDelay, PatternDelay},
});

void Extended(uint8_t param, MusicChannel& channel, RowContext& context) {
  kExtendedEffects[HighNibble(param)](LowNibble(param), channel, context);
}

// Arpeggio has no row-start action; K releases the note inside the row
// start itself.
constexpr auto kRowEffects = MakeHandlerTable<RowEffectHandler, kRowEffectCount>({
    {EffectPortaUp, SetUpPortaUp},
    {EffectPortaDown, SetUpPortaDown},
    {EffectTonePorta, SetUpTonePorta},
    {EffectVibrato, SetUpVibrato},
    {EffectTonePortaVolumeSlide, SetUpTonePortaVolumeSlide},
    {EffectVibratoVolumeSlide, SetUpVibratoVolumeSlide},
    {EffectTremolo, SetUpTremolo},
    {EffectSetPanning, SetPanning},
    {EffectSampleOffset, SampleOffset},
    {EffectVolumeSlide, SetUpVolumeSlide},
    {EffectPositionJump, PositionJump},
    {EffectSetVolume, SetVolume},
    {EffectPatternBreak, PatternBreak},
    {EffectExtended, Extended},
    {EffectSpeedOrTempo, SetSpeedOrTempo},
    {EffectSetGlobalVolume, SetGlobalVolume},
    {EffectGlobalVolumeSlide, SetUpGlobalVolumeSlide},
    {EffectEnvelopePosition, EnvelopePosition},
    {EffectPanningSlide, SetUpPanningSlide},
    {EffectMultiRetrigger, SetUpMultiRetrigger},
    {EffectTremor, SetUpTremor},
    {EffectExtraFinePorta, ExtraFinePorta},
});

}  // namespace

void RunRowEffect(uint8_t effect, uint8_t param, MusicChannel& channel, RowContext& context) {
  if (effect < kRowEffectCount) kRowEffects[effect](param, channel, context);
}
