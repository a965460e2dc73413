#include "player/volume_column.h"

#include <array>

#include "player/channel_records.h"
#include "player/row_processing.h"
#include "player/tick_processing.h"

// Both tables are indexed by the high nibble of the volume-column byte; each
// handler gets the whole byte and takes its low nibble y as its argument.
// None of them clamps: the channel update brings Volume back into range.

namespace {

using VolumeColumnHandler = void (*)(MusicChannel& channel, uint8_t command);

constexpr uint8_t LowNibble(uint8_t command) { return command & 0x0F; }

void Nothing(MusicChannel&, uint8_t) {}

// 0x10..0x50 set the volume 0..64; 0x51..0x5F are unused.
void SetVolume(MusicChannel& channel, uint8_t command) {
  if (command <= 0x50) channel.Volume = command - 0x10;
}

void VolumeDown(MusicChannel& channel, uint8_t command) { channel.Volume -= LowNibble(command); }
void VolumeUp(MusicChannel& channel, uint8_t command) { channel.Volume += LowNibble(command); }

void VolumeSlideDown(MusicChannel& channel, uint8_t command) {
  VolumeDown(channel, command);
  channel.UpdateFlags |= FlagVolume;
}

void VolumeSlideUp(MusicChannel& channel, uint8_t command) {
  VolumeUp(channel, command);
  channel.UpdateFlags |= FlagVolume;
}

void SetVibratoSpeed(MusicChannel& channel, uint8_t command) {
  channel.VibratoSpeed = LowNibble(command);
}

void SetVibratoDepth(MusicChannel& channel, uint8_t command) {
  channel.VibratoDepth = static_cast<int8_t>(LowNibble(command));
}

void Vibrato(MusicChannel& channel, uint8_t command) {
  SetVibratoDepth(channel, command);
  VibratoStep(channel);
}

void SetPanning(MusicChannel& channel, uint8_t command) {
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
  if (LowNibble(command) != 0) channel.PortaSpeed = static_cast<uint8_t>(LowNibble(command) * 16);
  channel.UpdateFlags &= static_cast<uint8_t>(~FlagStart);
  channel.PortaTarget = channel.NotePeriod;
}

void TonePorta(MusicChannel& channel, uint8_t) { TonePortaStep(channel); }

constexpr std::array<VolumeColumnHandler, 16> kRowStart = {
    Nothing,          // 0x00..0x0F
    SetVolume,        // 0x10..0x1F
    SetVolume,        // 0x20..0x2F
    SetVolume,        // 0x30..0x3F
    SetVolume,        // 0x40..0x4F
    SetVolume,        // 0x50 only
    VolumeDown,       // 0x6y slide down
    VolumeUp,         // 0x7y slide up
    VolumeDown,       // 0x8y fine down
    VolumeUp,         // 0x9y fine up
    SetVibratoSpeed,  // 0xAy
    SetVibratoDepth,  // 0xBy
    SetPanning,       // 0xCy
    PanningSlideLeft, PanningSlideRight,
    StartTonePorta,  // 0xFy
};

constexpr std::array<VolumeColumnHandler, 16> kLaterTicks = {
    Nothing,          Nothing, Nothing, Nothing, Nothing, Nothing,
    VolumeSlideDown,  // 0x6y
    VolumeSlideUp,    // 0x7y
    Nothing,          // fine slides act once, at the row start
    Nothing,
    Nothing,  // 0xAy only sets the speed
    Vibrato,  // 0xBy
    Nothing,  // 0xCy
    PanningSlideLeft, PanningSlideRight,
    TonePorta,  // 0xFy
};

}  // namespace

void ApplyVolumeColumn(MusicChannel& channel, uint8_t volumeCommand) {
  kRowStart[volumeCommand >> 4](channel, volumeCommand);
}

void RunVolumeColumnTick(MusicChannel& channel, uint8_t volumeCommand) {
  kLaterTicks[volumeCommand >> 4](channel, volumeCommand);
}
