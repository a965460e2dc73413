/*
 * Splits a volume-column byte into command and argument and runs the command's handler from one of
 * two tables, the first at the row start and the second on each later tick. Handlers change the
 * channel directly, and the effect column runs after them, so it can build on or replace what they
 * set. Row processing raises FlagVolume before the first table is used, whereas the later ticks
 * begin with no flags, so the handlers there must raise their own.
 */
#include "player/sequencer/effects/volume_column.h"

#include "player/channel_records.h"
#include "player/sequencer/effects/effect_numbers.h"
#include "player/sequencer/effects/handler_table.h"
#include "player/sequencer/effects/pitch_effects.h"
#include "player/sequencer/effects/vibrato_tremolo.h"

// Both tables are indexed by the command, the high nibble of the byte; each
// handler gets the whole byte and takes its low nibble y as its argument.

namespace {

using VolumeColumnHandler = void (*)(MusicChannel& channel, uint8_t command);

// 0x10..0x50 set the volume 0..64; 0x51..0x5F are unused.
constexpr uint8_t kFirstSetVolume = 0x10;
constexpr uint8_t kLastSetVolume = 0x50;

void SetVolume(MusicChannel& channel, uint8_t command) {
  // The byte 0x30 gives 32 and 0x50 gives 64, while 0x51 and above leave the volume as it was.
  if (command <= kLastSetVolume) channel.Volume = command - kFirstSetVolume;
}

void VolumeDown(MusicChannel& channel, uint8_t command) { channel.Volume -= LowNibble(command); }
void VolumeUp(MusicChannel& channel, uint8_t command) { channel.Volume += LowNibble(command); }

// The plain slides are in both tables, so they move on tick 0 as well: a y of 3 over six ticks
// takes off 18 in all.
void VolumeSlideDown(MusicChannel& channel, uint8_t command) {
  VolumeDown(channel, command);
  channel.UpdateFlags |= FlagVolume;
}

void VolumeSlideUp(MusicChannel& channel, uint8_t command) {
  VolumeUp(channel, command);
  channel.UpdateFlags |= FlagVolume;
}

// Unlike effect 4, a y of 0 is stored too, and the vibrato then stays at its position.
void SetVibratoSpeed(MusicChannel& channel, uint8_t command) {
  channel.Vibrato.Speed = LowNibble(command);
}

void SetVibratoDepth(MusicChannel& channel, uint8_t command) {
  channel.Vibrato.Depth = static_cast<int8_t>(LowNibble(command));
}

// Storing the depth again on each later tick makes it win over one that effect 4 stored at the row
// start.
void SetDepthAndVibrate(MusicChannel& channel, uint8_t command) {
  SetVibratoDepth(channel, command);
  VibratoStep(channel);
}

void SetPanning(MusicChannel& channel, uint8_t command) {
  // A y of 8 gives 128, and the highest, 15, gives 240.
  channel.Panning = LowNibble(command) * 16;
  channel.UpdateFlags |= FlagPanning;
}

void PanningSlideLeft(MusicChannel& channel, uint8_t command) {
  channel.Panning -= LowNibble(command);
  channel.UpdateFlags |= FlagPanning;
}

void PanningSlideRight(MusicChannel& channel, uint8_t command) {
  channel.Panning += LowNibble(command);
  channel.UpdateFlags |= FlagPanning;
}

// The note of the row only sets the target; the sample keeps playing.
void StartTonePorta(MusicChannel& channel, uint8_t command) {
  // A y of 0 keeps the speed already stored.
  if (LowNibble(command) != 0) channel.TonePorta.Speed = static_cast<uint8_t>(LowNibble(command) * 16);
  // The row start has already raised FlagStart for a note, so this must run after it to hold the
  // note back.
  channel.UpdateFlags &= static_cast<uint8_t>(~FlagStart);
  channel.TonePorta.Target = channel.NotePeriod;
}

void PortaTowardTarget(MusicChannel& channel, uint8_t) { TonePortaStep(channel); }

constexpr auto kRowStart = MakeHandlerTable<VolumeColumnHandler, kNibbleValues>({
    {VolumeColumnSetVolume, VolumeColumnSetVolumeLast, SetVolume},
    {VolumeColumnSlideDown, VolumeDown},
    {VolumeColumnSlideUp, VolumeUp},
    {VolumeColumnFineDown, VolumeDown},
    {VolumeColumnFineUp, VolumeUp},
    {VolumeColumnVibratoSpeed, SetVibratoSpeed},
    {VolumeColumnVibrato, SetVibratoDepth},
    {VolumeColumnSetPanning, SetPanning},
    {VolumeColumnPanningSlideLeft, PanningSlideLeft},
    {VolumeColumnPanningSlideRight, PanningSlideRight},
    {VolumeColumnTonePorta, StartTonePorta},
});

// The fine slides act once, at the row start; the vibrato speed and the
// panning are only set there.
constexpr auto kLaterTicks = MakeHandlerTable<VolumeColumnHandler, kNibbleValues>({
    {VolumeColumnSlideDown, VolumeSlideDown},
    {VolumeColumnSlideUp, VolumeSlideUp},
    {VolumeColumnVibrato, SetDepthAndVibrate},
    {VolumeColumnPanningSlideLeft, PanningSlideLeft},
    {VolumeColumnPanningSlideRight, PanningSlideRight},
    {VolumeColumnTonePorta, PortaTowardTarget},
});

}  // namespace

void ApplyVolumeColumn(MusicChannel& channel, uint8_t volumeCommand) {
  kRowStart[HighNibble(volumeCommand)](channel, volumeCommand);
}

void RunVolumeColumnTick(MusicChannel& channel, uint8_t volumeCommand) {
  kLaterTicks[HighNibble(volumeCommand)](channel, volumeCommand);
}
