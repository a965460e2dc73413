/*
 * Dispatches a cell's effect number to its handler through constant tables, one pair for the row
 * start and one for the later ticks. RunRowEffect and RunTickEffect check the number against their
 * table's size and call the entry; effect E's entry looks up a second table by the parameter's
 * high nibble. Numbers that no row names hold an empty handler, so an entry is called without a
 * null test. No state is kept here: handlers work on the channel and context passed through by
 * reference.
 */
#include "player/sequencer/effects/effect_tables.h"

#include "player/sequencer/effects/effect_numbers.h"
#include "player/sequencer/effects/flow_effects.h"
#include "player/sequencer/effects/handler_table.h"
#include "player/sequencer/effects/note_effects.h"
#include "player/sequencer/effects/panning_effects.h"
#include "player/sequencer/effects/pitch_effects.h"
#include "player/sequencer/effects/vibrato_tremolo.h"
#include "player/sequencer/effects/volume_effects.h"

namespace {

// Effect E: the sub-effect is the high nibble, its argument the low one.

// E3y (glissando control) does nothing; E9y and ECy act on later ticks.
constexpr auto kRowExtendedEffects = MakeHandlerTable<RowEffectHandler, kNibbleValues>({
    {ExtendedFinePortaUp, FinePortaUp},
    {ExtendedFinePortaDown, FinePortaDown},
    {ExtendedVibratoControl, VibratoControl},
    {ExtendedSetFineTune, SetFineTune},
    {ExtendedPatternLoop, PatternLoop},
    {ExtendedTremoloControl, TremoloControl},
    {ExtendedSetPanning, SetCoarsePanning},
    {ExtendedFineVolumeSlideUp, FineVolumeSlideUp},
    {ExtendedFineVolumeSlideDown, FineVolumeSlideDown},
    {ExtendedNoteDelay, HoldBackNote},
    {ExtendedPatternDelay, PatternDelay},
});

// A note delay needs its entry in both E tables: HoldBackNote restores the old sound at the row
// start, and NoteDelay starts the note once Tick equals y.
constexpr auto kTickExtendedEffects = MakeHandlerTable<TickEffectHandler, kNibbleValues>({
    {ExtendedRetrigger, RetriggerNote},
    {ExtendedNoteCut, NoteCut},
    {ExtendedNoteDelay, NoteDelay},
});

void RowExtended(uint8_t param, MusicChannel& channel, RowContext& context) {
  // A nibble is at most 15 and the table has 16 entries, so no range check is needed. ED3 gives
  // entry 0xD the argument 3.
  kRowExtendedEffects[HighNibble(param)](LowNibble(param), channel, context);
}

void TickExtended(uint8_t param, MusicChannel& channel, TickContext& context) {
  kTickExtendedEffects[HighNibble(param)](LowNibble(param), channel, context);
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
    {EffectExtended, RowExtended},
    {EffectSpeedOrTempo, SetSpeedOrTempo},
    {EffectSetGlobalVolume, SetGlobalVolume},
    {EffectGlobalVolumeSlide, SetUpGlobalVolumeSlide},
    {EffectEnvelopePosition, EnvelopePosition},
    {EffectPanningSlide, SetUpPanningSlide},
    {EffectMultiRetrigger, SetUpMultiRetrigger},
    {EffectTremor, SetUpTremor},
    {EffectExtraFinePorta, ExtraFinePorta},
});

// Effects that are finished at the row start, such as B, C, D and F, have no row here and so do
// nothing on later ticks.
constexpr auto kTickEffects = MakeHandlerTable<TickEffectHandler, kTickEffectCount>({
    {EffectArpeggio, Arpeggio},
    {EffectPortaUp, PortaUp},
    {EffectPortaDown, PortaDown},
    {EffectTonePorta, TonePorta},
    {EffectVibrato, Vibrato},
    {EffectTonePortaVolumeSlide, TonePortaVolumeSlide},
    {EffectVibratoVolumeSlide, VibratoVolumeSlide},
    {EffectTremolo, Tremolo},
    {EffectVolumeSlide, VolumeSlide},
    {EffectExtended, TickExtended},
    {EffectGlobalVolumeSlide, GlobalVolumeSlide},
    {EffectPanningSlide, PanningSlide},
    {EffectMultiRetrigger, MultiRetrigger},
    {EffectTremor, Tremor},
});

}  // namespace

void RunRowEffect(uint8_t effect, uint8_t param, MusicChannel& channel, RowContext& context) {
  // This check is what keeps a byte up to 255 inside the 34 entries: 0x21 is the last one called,
  // 0x22 is ignored. The context goes on by reference so that JumpSeen, raised by a jump, reaches
  // a later pattern break.
  if (effect < kRowEffectCount) kRowEffects[effect](param, channel, context);
}

void RunTickEffect(uint8_t effect, uint8_t param, MusicChannel& channel, TickContext& context) {
  // The limit is lower than at the row start: 0x21 has an entry there but is dropped here, past
  // 0x1D.
  if (effect < kTickEffectCount) kTickEffects[effect](param, channel, context);
}
