#pragma once
// The pitch effects, both halves of each: arpeggio 0, portamento up 1 and
// down 2, tone portamento 3, fine portamento E1x and E2x, extra-fine
// portamento X1x and X2x, and the finetune E5x. Their memories are
// MusicChannel::Porta and ::TonePorta.

#include <cstdint>

struct MusicChannel;
struct RowContext;
struct TickContext;

// At the row start.
void SetUpPortaUp(uint8_t param, MusicChannel& channel, RowContext& context);
void SetUpPortaDown(uint8_t param, MusicChannel& channel, RowContext& context);
void SetUpTonePorta(uint8_t param, MusicChannel& channel, RowContext& context);
void FinePortaUp(uint8_t y, MusicChannel& channel, RowContext& context);
void FinePortaDown(uint8_t y, MusicChannel& channel, RowContext& context);
void ExtraFinePorta(uint8_t param, MusicChannel& channel, RowContext& context);
void SetFineTune(uint8_t y, MusicChannel& channel, RowContext& context);

// On the later ticks.
void Arpeggio(uint8_t param, MusicChannel& channel, TickContext& context);
void PortaUp(uint8_t param, MusicChannel& channel, TickContext& context);
void PortaDown(uint8_t param, MusicChannel& channel, TickContext& context);
void TonePorta(uint8_t param, MusicChannel& channel, TickContext& context);

// The row's note becomes the tone portamento's target; the playing sample
// and its pitch stay. Effects 3 and 5.
void AimTonePorta(MusicChannel& channel);

// One step of tone portamento (effects 3 and 5, volume column Fx): moves
// Period toward the target by 4 x the speed without passing it.
void TonePortaStep(MusicChannel& channel);
