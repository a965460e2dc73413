#pragma once
// The effects on the note itself, both halves of each: sample offset 9,
// retrigger E9x and multi retrigger R (with its volume operations), note
// cut ECx, note delay EDx, and the envelope position L. The release K is
// part of the row start itself.

#include <array>
#include <cstdint>

struct MusicChannel;
struct RowContext;
struct TickContext;

// At the row start.
void SampleOffset(uint8_t param, MusicChannel& channel, RowContext& context);
void SetUpMultiRetrigger(uint8_t param, MusicChannel& channel, RowContext& context);
void HoldBackNote(uint8_t y, MusicChannel& channel, RowContext& context);
void EnvelopePosition(uint8_t param, MusicChannel& channel, RowContext& context);

// On the later ticks.
void RetriggerNote(uint8_t y, MusicChannel& channel, TickContext& context);
void MultiRetrigger(uint8_t param, MusicChannel& channel, TickContext& context);
void NoteCut(uint8_t y, MusicChannel& channel, TickContext& context);
void NoteDelay(uint8_t y, MusicChannel& channel, TickContext& context);

using RetrigVolumeOperation = int32_t (*)(int32_t volume);

// The volume operations of the multi retrigger, indexed by its VolumeOp.
// Op 0 leaves the volume alone and is not even passed on to the voice; the
// multi retrigger tests for it.
extern const std::array<RetrigVolumeOperation, 16> RetrigVolumeTable;
