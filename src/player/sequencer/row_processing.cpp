/*
 * Plays the first tick of a row by taking the channels in index order through one fixed sequence:
 * pick the sound, start the note, reset to the instrument, apply the volume column, step the
 * envelopes, run the effect and update the channel. The order matters, since later stages build on
 * or overwrite what earlier ones left. All channels share one RowContext: its sound, saved values
 * and TonePorta are refilled for each, while JumpSeen is cleared just once per row.
 */
#include "player/sequencer/row_processing.h"

#include "player/channel_records.h"
#include "player/sequencer/channel_sound.h"
#include "player/sequencer/channel_update.h"
#include "player/sequencer/effects/effect_numbers.h"
#include "player/sequencer/envelope_step.h"
#include "player/sequencer/note_period.h"
#include "player/sequencer/effects/oscillator.h"
#include "player/sequencer/pattern_row.h"
#include "player/player_state.h"
#include "player/sequencer/effects/row_context.h"
#include "player/sequencer/effects/row_effects.h"
#include "player/sequencer/effects/volume_column.h"

namespace {

constexpr uint8_t kLastNote = 96;
constexpr uint8_t kLastCellInstrument = 128;

bool IsNote(uint8_t note) { return note >= 1 && note <= kLastNote; }

// A new instrument number restarts the sound of the channel from the
// sample's defaults, without starting a note.
void ResetToInstrument(MusicChannel& channel, const XmSample& sample) {
  channel.Volume = sample.Volume;
  channel.Panning = sample.Panning;
  channel.VolEnvVolume = kMaxVolume;
  channel.PanEnvPanning = kPanEnvelopeCentre;
  channel.FadeOut = kFullFadeOut;
  ClearEnvelopeBlock(channel);
  ResetOscillatorPositions(channel);
  channel.UpdateFlags |= FlagVolume | FlagPanning;
}

void ProcessChannelRow(PlayerState& player, MusicChannel& channel, const PatternCell& cell,
                       RowContext& context) {
  context.TonePorta = cell.Effect == EffectTonePorta || cell.Effect == EffectTonePortaVolumeSlide ||
                      HighNibble(cell.VolumeCommand) == VolumeColumnTonePorta;
  // Under tone portamento the row's note only sets a target, so the channel
  // keeps the note and instrument it is playing.
  if (!context.TonePorta) {
    // Numbers above 128 keep the current instrument, yet like any non-zero number they still cause
    // the reset further down.
    if (cell.Instrument >= 1 && cell.Instrument <= kLastCellInstrument) {
      channel.Instrument = cell.Instrument - 1;
    }
    if (IsNote(cell.Note)) channel.Note = cell.Note - 1;
  }
  XmSong& song = player.Song;
  // The lookup goes by the channel's Instrument and Note, so both must be up to date by now.
  const ChannelSound sound = FindChannelSound(player, channel);
  context.Instrument = sound.Instrument;
  context.Sample = sound.Sample;
  // Saved before the tremolo carry-over and the new note, so these are the values the channel
  // brought into the row.
  context.SavedPeriod = channel.Period;
  context.SavedVolume = channel.Volume;
  context.SavedPanning = channel.Panning;

  // The tremolo of the previous row stays where its last tick left it.
  if (channel.LastEffect == EffectTremolo && cell.Effect != EffectTremolo) {
    channel.Volume += channel.VolumeOffset;
  }
  channel.LastEffect = cell.Effect;
  channel.VolumeOffset = 0;
  channel.PeriodOffset = 0;
  // Assigned rather than ORed, which drops the flags of the previous tick; the stages below add to
  // these or clear them.
  channel.UpdateFlags = FlagPitch | FlagVolume;

  if (IsNote(cell.Note)) {
    // Cell note 49 with a RelativeNote of 12 gives 61, and so real note 60.
    const int32_t realNote = ((cell.Note + sound.Sample->RelativeNote) & 0xFF) - 1;
    channel.RealNote = static_cast<uint8_t>(realNote);
    channel.NotePeriod = PeriodOfNote(song, realNote, *sound.Sample);
    if (!context.TonePorta) channel.Period = channel.NotePeriod;
    channel.UpdateFlags |= FlagStart;
  }
  // Must come before the volume column, or the sample's default volume would overwrite the one set
  // there.
  if (cell.Instrument != 0) ResetToInstrument(channel, *sound.Sample);
  ApplyVolumeColumn(channel, cell.VolumeCommand);
  // Set ahead of the envelope step so that the release counts from this tick on.
  if (cell.Note > kLastNote || cell.Effect == EffectKeyOff) channel.KeyOff = 1;
  StepEnvelopesAndFadeOut(channel, *sound.Instrument, true);
  RunRowEffect(cell.Effect, cell.EffectParam, channel, context);
  UpdateChannel(song, channel, sound.Sample, *sound.Instrument);
}

}  // namespace

XmPattern* ProcessRow(PlayerState& player) {
  XmSong& song = player.Song;
  XmPattern& pattern = CurrentPattern(song);
  const PatternCell* cells = CurrentRowCells(song, pattern);
  RowContext context{};
  context.Song = &song;
  context.EmptySample = &player.EmptySample;
  context.JumpSeen = false;
  for (uint32_t index = 0; index < song.ChannelCount; ++index) {
    ProcessChannelRow(player, song.Channels[index], cells[index], context);
  }
  return &pattern;
}
