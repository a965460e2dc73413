/*
 * Runs a cell's effect on the ticks after the row start by looking its number up in a table of
 * handlers. Handlers change the channel or the song and pass channel changes on through
 * UpdateFlags; ProcessTick clears those flags and both offsets beforehand and calls UpdateChannel
 * afterwards. The slides take their speed from memory kept in the channel or song, not from the
 * cell's parameter. Effect E goes through a second table, indexed by the parameter's high nibble.
 */
#include "player/tick_effects.h"

#include <algorithm>
#include <array>

#include "player/channel_records.h"
#include "player/note_period.h"
#include "player/retrigger.h"
#include "player/row_processing.h"
#include "player/song_model.h"
#include "player/tick_processing.h"

namespace {

using TickEffectHandler = void (*)(uint8_t param, MusicChannel& channel, TickContext& context);

constexpr uint8_t High(uint8_t param) { return param >> 4; }
constexpr uint8_t Low(uint8_t param) { return param & 0x0F; }
constexpr int32_t kLowestPortaPeriod = 56;

void Nothing(uint8_t, MusicChannel&, TickContext&) {}

// The slides take their memory byte m: a non-zero high nibble slides up by
// it, else the low nibble slides down.

void SlideVolume(MusicChannel& channel) {
  // The high nibble wins when both are set: 0x52 adds 5 and ignores the 2. Nothing is clamped
  // here, so Volume can leave 0..64 until the channel update.
  const uint8_t memory = channel.VolSlideSpeed;
  if (High(memory) != 0) {
    channel.Volume += High(memory);
  } else {
    channel.Volume -= Low(memory);
  }
  channel.UpdateFlags |= FlagVolume;
}

// The semitone steps go round 0, x, y by the tick number.
void Arpeggio(uint8_t param, MusicChannel& channel, TickContext& context) {
  if (param == 0) return;
  const int32_t phase = context.Song->Tick % 3;
  if (phase != 0) {
    // With param 0x47 tick 1 takes 4 semitones, tick 2 takes 7 and tick 3 is back at none.
    const int32_t semitones = phase == 1 ? High(param) : Low(param);
    if (context.Song->Flags & kLinearFrequencyFlag) {
      channel.PeriodOffset = 64 * semitones;
    } else {
      channel.PeriodOffset = AmigaPeriod(channel.RealNote + semitones, *context.Sample) -
                             AmigaPeriod(channel.RealNote, *context.Sample);
    }
  }
  // Phase 0 sets the flag too: PeriodOffset is then 0, and the pitch has to return from the
  // previous step.
  channel.UpdateFlags |= FlagPitch;
}

void PortaUp(uint8_t, MusicChannel& channel, TickContext&) {
  // Period 60 with speed 2 would give 52 and stops at 56.
  channel.Period = std::max(channel.Period - 4 * channel.PortaUpSpeed, kLowestPortaPeriod);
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
  // Two channels carrying H with memory 0x20 raise the volume by 4 a tick. Channels before this
  // one in ProcessTick's loop have already had their update for this tick.
  XmSong& song = *context.Song;
  const uint8_t memory = song.GlobalVolSlideSpeed;
  if (High(memory) != 0) {
    song.GlobalVolume = std::min(song.GlobalVolume + High(memory), 64);
  } else {
    song.GlobalVolume = std::max(song.GlobalVolume - Low(memory), 0);
  }
}

void PanningSlide(uint8_t, MusicChannel& channel, TickContext&) {
  const uint8_t memory = channel.PanSlideSpeed;
  if (High(memory) != 0) {
    channel.Panning = std::min(channel.Panning + High(memory), 255);
  } else {
    channel.Panning = std::max(channel.Panning - Low(memory), 0);
  }
  channel.UpdateFlags |= FlagPanning;
}

void MultiRetrigger(uint8_t, MusicChannel& channel, TickContext& context) {
  const uint8_t interval = channel.RetrigInterval;
  // Tick counts from the row's start, so interval 3 at speed 8 restarts on ticks 3 and 6. The zero
  // test comes first because it guards the remainder.
  if (interval == 0 || context.Song->Tick % interval != 0) return;
  channel.UpdateFlags |= FlagStart;
  if (channel.RetrigVolumeOp == 0) return;
  channel.UpdateFlags |= FlagVolume;
  channel.Volume = RetrigVolumeTable[channel.RetrigVolumeOp & 0x0F](channel.Volume);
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
  // Tick is at least 1 here, so y 0 cuts nothing, and neither does a y the row's ticks never
  // reach.
  if (context.Song->Tick != y) return;
  channel.Volume = 0;
  channel.UpdateFlags |= FlagVolume;
}

// Until and after its tick the delayed note passes nothing on to the voice.
void NoteDelay(uint8_t y, MusicChannel& channel, TickContext& context) {
  if (context.Song->Tick == y) {
    StartDelayedNote(channel, context);
  } else {
    // This also drops what the volume column flagged earlier in the tick; the values it changed
    // stay in the channel.
    channel.UpdateFlags = 0;
  }
}

constexpr std::array<TickEffectHandler, 16> kExtendedEffects = {
    Nothing, Nothing, Nothing, Nothing, Nothing,  Nothing,  Nothing, Nothing,
    Nothing, RetriggerNote,  // E9y
    Nothing, Nothing,
    NoteCut,    // ECy
    NoteDelay,  // EDy
    Nothing, Nothing,
};

// Param 0x93 calls entry 9 with y = 3; a nibble cannot exceed 15, so the index needs no bounds
// check.
void Extended(uint8_t param, MusicChannel& channel, TickContext& context) {
  kExtendedEffects[High(param)](Low(param), channel, context);
}

// One above the highest entry set below, 0x1D; a handler with a higher number needs this raised.
constexpr size_t kTickEffectCount = 0x1E;

constexpr std::array<TickEffectHandler, kTickEffectCount> MakeTickEffects() {
  std::array<TickEffectHandler, kTickEffectCount> table{};
  // Entries left unset would be null pointers, and RunTickEffect calls an entry without testing
  // it.
  table.fill(Nothing);
  table[0x00] = Arpeggio;
  table[0x01] = PortaUp;
  table[0x02] = PortaDown;
  table[0x03] = TonePorta;
  table[0x04] = Vibrato;
  table[0x05] = TonePortaVolumeSlide;
  table[0x06] = VibratoVolumeSlide;
  table[0x07] = Tremolo;
  table[0x0A] = VolumeSlide;
  table[0x0E] = Extended;
  table[0x11] = GlobalVolumeSlide;  // H
  table[0x19] = PanningSlide;       // P
  table[0x1B] = MultiRetrigger;     // R
  table[0x1D] = Tremor;             // T
  return table;
}

constexpr std::array<TickEffectHandler, kTickEffectCount> kTickEffects = MakeTickEffects();

}  // namespace

void RunTickEffect(uint8_t effect, uint8_t param, MusicChannel& channel, TickContext& context) {
  if (effect < kTickEffectCount) kTickEffects[effect](param, channel, context);
}
