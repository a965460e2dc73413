/*
 * Carries out the effect column on the later ticks of a row. RunTickEffect picks a handler by
 * effect number, and effect E goes through a second table by its high nibble. Most slides ignore
 * the parameter they are handed and use the memory stored at the row start, so that half must have
 * run first. Handlers change the channel's fields and raise UpdateFlags to tell which parts
 * changed; the global volume slide writes to the song instead.
 */
#include "player/sequencer/effects/tick_effects.h"

#include <algorithm>

#include "player/channel_records.h"
#include "player/sequencer/effects/delayed_note.h"
#include "player/sequencer/effects/effect_numbers.h"
#include "player/sequencer/effects/handler_table.h"
#include "player/sequencer/note_period.h"
#include "player/sequencer/effects/oscillator.h"
#include "player/sequencer/effects/retrigger.h"
#include "player/song_model.h"
#include "player/sequencer/effects/tone_portamento.h"
#include "player/sequencer/effects/tremor.h"

namespace {

using TickEffectHandler = void (*)(uint8_t param, MusicChannel& channel, TickContext& context);

constexpr int32_t kLowestPortaPeriod = 56;

// The slides take their memory byte m: a non-zero high nibble slides up by
// it, else the low nibble slides down.

void SlideVolume(MusicChannel& channel) {
  // A memory of 0x4F slides up by 4 and ignores the F. The result may leave the valid range, as 2
  // - 5 = -3 does; clamping is left to the channel update.
  const uint8_t memory = channel.VolSlideSpeed;
  if (HighNibble(memory) != 0) {
    channel.Volume += HighNibble(memory);
  } else {
    channel.Volume -= LowNibble(memory);
  }
  channel.UpdateFlags |= FlagVolume;
}

// The semitone steps go round 0, x, y by the tick number.
void Arpeggio(uint8_t param, MusicChannel& channel, TickContext& context) {
  if (param == 0) return;
  const int32_t phase = context.Song->Tick % 3;
  if (phase != 0) {
    const int32_t semitones = phase == 1 ? HighNibble(param) : LowNibble(param);
    if (context.Song->Flags & kLinearFrequencyFlag) {
      channel.PeriodOffset = kLinearUnitsPerSemitone * semitones;
    } else {
      // Amiga periods are not evenly spaced, so the offset is the difference between two notes'
      // periods rather than a fixed amount per semitone.
      channel.PeriodOffset = AmigaPeriod(channel.RealNote + semitones, *context.Sample) -
                             AmigaPeriod(channel.RealNote, *context.Sample);
    }
  }
  channel.UpdateFlags |= FlagPitch;
}

void PortaUp(uint8_t, MusicChannel& channel, TickContext&) {
  channel.Period = std::max(channel.Period - 4 * channel.PortaUpSpeed, kLowestPortaPeriod);
  // Drops any offset left by an arpeggio or vibrato, so the slide is heard from Period alone.
  channel.PeriodOffset = 0;
  channel.UpdateFlags |= FlagPitch;
}

void PortaDown(uint8_t, MusicChannel& channel, TickContext&) {
  channel.Period += 4 * channel.PortaDownSpeed;
  channel.PeriodOffset = 0;
  channel.UpdateFlags |= FlagPitch;
}

void TonePorta(uint8_t, MusicChannel& channel, TickContext&) { TonePortaStep(channel); }

void Vibrato(uint8_t, MusicChannel& channel, TickContext&) { VibratoStep(channel); }

// The row's parameter went into the volume slide's memory, so the portamento keeps the speed of an
// earlier tone portamento.
void TonePortaVolumeSlide(uint8_t, MusicChannel& channel, TickContext&) {
  TonePortaStep(channel);
  SlideVolume(channel);
}

void VibratoVolumeSlide(uint8_t, MusicChannel& channel, TickContext&) {
  VibratoStep(channel);
  SlideVolume(channel);
}

void Tremolo(uint8_t, MusicChannel& channel, TickContext&) { TremoloStep(channel); }

void VolumeSlide(uint8_t, MusicChannel& channel, TickContext&) { SlideVolume(channel); }

// One memory for the whole song, applied once per channel that carries H.
void GlobalVolumeSlide(uint8_t, MusicChannel&, TickContext& context) {
  // With a memory of 0x04 and H on two channels, the volume falls by 8 a tick.
  XmSong& song = *context.Song;
  const uint8_t memory = song.GlobalVolSlideSpeed;
  if (HighNibble(memory) != 0) {
    song.GlobalVolume = std::min(song.GlobalVolume + HighNibble(memory), kMaxVolume);
  } else {
    song.GlobalVolume = std::max(song.GlobalVolume - LowNibble(memory), 0);
  }
}

void PanningSlide(uint8_t, MusicChannel& channel, TickContext&) {
  const uint8_t memory = channel.PanSlideSpeed;
  if (HighNibble(memory) != 0) {
    channel.Panning = std::min(channel.Panning + HighNibble(memory), kMaxPanning);
  } else {
    channel.Panning = std::max(channel.Panning - LowNibble(memory), 0);
  }
  channel.UpdateFlags |= FlagPanning;
}

void MultiRetrigger(uint8_t, MusicChannel& channel, TickContext& context) {
  const uint8_t interval = channel.RetrigInterval;
  // The zero test must come first, as it keeps the remainder from dividing by zero. An interval of
  // 3 restarts the sample on ticks 3, 6 and so on.
  if (interval == 0 || context.Song->Tick % interval != 0) return;
  channel.UpdateFlags |= FlagStart;
  if (channel.RetrigVolumeOp == 0) return;
  channel.UpdateFlags |= FlagVolume;
  // LowNibble keeps the index inside the table's 16 entries. Op 6 turns a volume of 48 into 32; op
  // 8 adds 0 but, unlike op 0, still raises FlagVolume.
  channel.Volume = RetrigVolumeTable[LowNibble(channel.RetrigVolumeOp)](channel.Volume);
}

void Tremor(uint8_t, MusicChannel& channel, TickContext&) { TremorStep(channel); }

// Effect E on the later ticks; y is the sub-effect's nibble.

// Starts the sample again every y ticks, without resetting volume or
// envelopes.
void RetriggerNote(uint8_t y, MusicChannel& channel, TickContext& context) {
  if (y == 0 || context.Song->Tick % y != 0) return;
  channel.UpdateFlags |= FlagPitch | FlagVolume | FlagStart;
}

void NoteCut(uint8_t y, MusicChannel& channel, TickContext& context) {
  // A y beyond the row's last tick cuts nothing. The cut only silences the volume and does not
  // stop the voice, so a later volume change can make it heard again.
  if (context.Song->Tick != y) return;
  channel.Volume = 0;
  channel.UpdateFlags |= FlagVolume;
}

// Until and after its tick the delayed note passes nothing on to the voice.
void NoteDelay(uint8_t y, MusicChannel& channel, TickContext& context) {
  // If the row ends before tick y, the held-back note is not started.
  if (context.Song->Tick == y) {
    StartDelayedNote(channel, *context.Sample, context.Cell->VolumeCommand);
  } else {
    // Clears every flag raised so far in this tick, not just those of the note.
    channel.UpdateFlags = 0;
  }
}

// Sub-effects absent from this list do their work at the row start.
constexpr auto kExtendedEffects = MakeHandlerTable<TickEffectHandler, kNibbleValues>({
    {ExtendedRetrigger, RetriggerNote},
    {ExtendedNoteCut, NoteCut},
    {ExtendedNoteDelay, NoteDelay},
});

void Extended(uint8_t param, MusicChannel& channel, TickContext& context) {
  kExtendedEffects[HighNibble(param)](LowNibble(param), channel, context);
}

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
    {EffectExtended, Extended},
    {EffectGlobalVolumeSlide, GlobalVolumeSlide},
    {EffectPanningSlide, PanningSlide},
    {EffectMultiRetrigger, MultiRetrigger},
    {EffectTremor, Tremor},
});

}  // namespace

// Numbers past the table are ignored. No null test precedes the call, so slots without a listed
// handler must hold a callable one too.
void RunTickEffect(uint8_t effect, uint8_t param, MusicChannel& channel, TickContext& context) {
  if (effect < kTickEffectCount) kTickEffects[effect](param, channel, context);
}
