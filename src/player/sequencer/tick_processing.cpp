/*
 * Plays one later tick of the row, channel by channel. Envelopes, the volume column and the effect
 * leave their results in the channel record, and UpdateChannel, which runs last, takes them up.
 */
#include "player/sequencer/tick_processing.h"

#include "player/channel_records.h"
#include "player/sequencer/channel_sound.h"
#include "player/sequencer/channel_update.h"
#include "player/sequencer/envelope_step.h"
#include "player/sequencer/pattern_row.h"
#include "player/player_state.h"
#include "player/sequencer/effects/tick_effects.h"
#include "player/sequencer/effects/volume_column.h"

void ProcessTick(PlayerState& player) {
  XmSong& song = player.Song;
  const PatternCell* cells = CurrentRowCells(song, CurrentPattern(song));
  for (uint32_t index = 0; index < song.ChannelCount; ++index) {
    MusicChannel& channel = song.Channels[index];
    const PatternCell& cell = cells[index];
    const ChannelSound sound = FindChannelSound(player, channel);
    // The offsets and flags describe one tick only, so they are cleared before the steps that set
    // them; clearing later would wipe out this tick's work.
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
