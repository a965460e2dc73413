#pragma once
// The volume effects, both halves of each: volume slide A and the slides
// of 5 and 6 (one memory for all three), set volume C, the fine volume
// slides EAx and EBx, global volume G and its slide H, and the tremor T.
// Effects 5 and 6 also run the tone portamento and the vibrato.

#include <cstdint>

struct MusicChannel;
struct RowContext;
struct TickContext;

// At the row start.
void SetUpVolumeSlide(uint8_t param, MusicChannel& channel, RowContext& context);
void SetUpTonePortaVolumeSlide(uint8_t param, MusicChannel& channel, RowContext& context);
void SetUpVibratoVolumeSlide(uint8_t param, MusicChannel& channel, RowContext& context);
void SetVolume(uint8_t param, MusicChannel& channel, RowContext& context);
void FineVolumeSlideUp(uint8_t y, MusicChannel& channel, RowContext& context);
void FineVolumeSlideDown(uint8_t y, MusicChannel& channel, RowContext& context);
void SetGlobalVolume(uint8_t param, MusicChannel& channel, RowContext& context);
void SetUpGlobalVolumeSlide(uint8_t param, MusicChannel& channel, RowContext& context);
void SetUpTremor(uint8_t param, MusicChannel& channel, RowContext& context);

// On the later ticks.
void VolumeSlide(uint8_t param, MusicChannel& channel, TickContext& context);
void TonePortaVolumeSlide(uint8_t param, MusicChannel& channel, TickContext& context);
void VibratoVolumeSlide(uint8_t param, MusicChannel& channel, TickContext& context);
void GlobalVolumeSlide(uint8_t param, MusicChannel& channel, TickContext& context);
void Tremor(uint8_t param, MusicChannel& channel, TickContext& context);
