#include "player/sequencer/sequencer.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "player/channel_records.h"
#include "player/player_state.h"
#include "player/sequencer/channel_update.h"
#include "player/sequencer/effects/effect_numbers.h"
#include "player/sequencer/effects/effect_tables.h"
#include "player/sequencer/effects/vibrato_tremolo.h"
#include "player/sequencer/effects/volume_column.h"
#include "player/sequencer/envelope_step.h"
#include "player/sequencer/note_period.h"
#include "player/song_model.h"

namespace {

constexpr uint8_t kLastCellInstrument = 128;

// Stands in for a row outside the pattern.
const std::array<PatternCell, kMaxChannels> EmptyRow{};

// A song without instruments still names instrument 0 on every channel; it
// plays this one: no envelopes, no fade-out, every note mapped to no sample.
const XmInstrument NoInstrument{};

bool IsNote(uint8_t note) { return note >= 1 && note <= kLastNote; }

// The pattern that the order table names at OrderPos.
XmPattern& CurrentPattern(XmSong& song) { return song.Patterns[song.Orders[song.OrderPos]]; }

// The ChannelCount cells of row Row in the pattern. A break or loop may send
// Row past the pattern's end; such a row reads as empty cells, so nothing is
// read outside the pattern.
const PatternCell* CurrentRowCells(const XmSong& song, const XmPattern& pattern) {
  if (song.Row < 0 || song.Row >= static_cast<int32_t>(pattern.RowCount)) {
    return EmptyRow.data();
  }
  return pattern.Cells + static_cast<size_t>(song.Row) * song.ChannelCount;
}

// A new instrument number restarts the sound of the channel from the
// sample's defaults, without starting a note.
void ResetToInstrument(MusicChannel& channel, const XmSample& sample) {
  channel.Volume = sample.Volume;
  channel.Panning = sample.Panning;
  channel.VolEnvVolume = kMaxVolume;
  channel.PanEnvPanning = kPanEnvelopeCentre;
  channel.FadeOut = kFullFadeOut;
  channel.Envelopes = {};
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
    if (cell.Instrument >= 1 && cell.Instrument <= kLastCellInstrument) {
      channel.Instrument = cell.Instrument - 1;
    }
    if (IsNote(cell.Note)) channel.Note = cell.Note - 1;
  }
  XmSong& song = player.Song;
  const ChannelSound sound = FindChannelSound(player, channel);
  context.Instrument = sound.Instrument;
  context.Sample = sound.Sample;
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
  channel.UpdateFlags = FlagPitch | FlagVolume;

  if (IsNote(cell.Note)) {
    const int32_t realNote = ((cell.Note + sound.Sample->RelativeNote) & 0xFF) - 1;
    channel.RealNote = static_cast<uint8_t>(realNote);
    channel.NotePeriod = PeriodOfNote(song, realNote, *sound.Sample);
    if (!context.TonePorta) channel.Period = channel.NotePeriod;
    channel.UpdateFlags |= FlagStart;
  }
  if (cell.Instrument != 0) ResetToInstrument(channel, *sound.Sample);
  ApplyVolumeColumn(channel, cell.VolumeCommand);
  if (cell.Note > kLastNote || cell.Effect == EffectKeyOff) channel.Envelopes.KeyOff = 1;
  StepEnvelopesAndFadeOut(channel, *sound.Instrument, true);
  RunRowEffect(cell.Effect, cell.EffectParam, channel, context);
  UpdateChannel(song, channel, sound.Sample, *sound.Instrument);
}

// After a row that asked for no jump: the next row of the pattern, else the
// next order, else the end of the song. Returns false at the end of a song
// that must not loop.
bool AdvanceNaturally(XmSong& song, const XmPattern* pattern, bool noLoop) {
  int16_t rowCount = pattern != nullptr ? static_cast<int16_t>(pattern->RowCount) : 0;
  if (static_cast<int16_t>(song.Row + 1) < rowCount) {
    song.NextRow = song.Row + 1;
  } else if (song.OrderPos + 1 < song.SongLength) {
    song.NextOrder = song.OrderPos + 1;
    song.NextRow = 0;
  } else if (noLoop) {
    return false;
  } else {
    song.NextOrder = song.RestartPos < song.SongLength ? song.RestartPos : 0;
    song.NextRow = 0;
  }
  return true;
}

}  // namespace

ChannelSound FindChannelSound(PlayerState& player, const MusicChannel& channel) {
  XmSong& song = player.Song;
  const unsigned instrumentCount = song.InstrumentCount & 0xFFu;
  const XmInstrument* instrument =
      channel.Instrument < instrumentCount ? &song.Instruments[channel.Instrument] : &NoInstrument;
  XmSample* sample = &player.EmptySample;
  if (channel.Note < kSampleMapNotes) {
    const unsigned number = instrument->SampleMap[channel.Note];
    if (number < kMaxInstrumentSamples && instrument->Samples[number] != nullptr) {
      sample = instrument->Samples[number];
    }
  }
  return {instrument, sample};
}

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

void ProcessTick(PlayerState& player) {
  XmSong& song = player.Song;
  const PatternCell* cells = CurrentRowCells(song, CurrentPattern(song));
  for (uint32_t index = 0; index < song.ChannelCount; ++index) {
    MusicChannel& channel = song.Channels[index];
    const PatternCell& cell = cells[index];
    const ChannelSound sound = FindChannelSound(player, channel);
    channel.VolumeOffset = 0;
    channel.PeriodOffset = 0;
    channel.UpdateFlags = 0;
    StepEnvelopesAndFadeOut(channel, *sound.Instrument, false);
    RunVolumeColumnTick(channel, cell.VolumeCommand);
    TickContext context{&song, sound.Sample, &cell};
    RunTickEffect(cell.Effect, cell.EffectParam, channel, context);
    UpdateChannel(song, channel, sound.Sample, *sound.Instrument);
  }
}

bool StartTick(PlayerState& player) {
  XmSong& song = player.Song;
  if (song.Tick != 0) {
    ProcessTick(player);
  } else {
    int32_t order = song.NextOrder;
    int32_t row = song.NextRow;
    song.NextOrder = -1;
    song.NextRow = -1;
    if (order >= 0) song.OrderPos = order;
    if (row >= 0) song.Row = row;
    const XmPattern* pattern = ProcessRow(player);
    if (song.NextRow == -1 && !AdvanceNaturally(song, pattern, player.NoLoop != 0)) return false;
  }
  // Read after the processing: this tick's own tempo, speed and delay count.
  song.TickFramesLeft = song.SamplesPerTick;
  song.Tick += 1;
  if (song.Tick >= song.Speed + song.PatternDelayTicks) {
    song.Tick = 0;
    song.PatternDelayTicks = 0;
  }
  return true;
}
