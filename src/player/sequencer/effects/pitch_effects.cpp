/*
 * Bends a channel's pitch by moving its Period, where a smaller period sounds higher, or by
 * setting a PeriodOffset beside it. The sliding portamentos work in pairs: the row-start half
 * stores a non-zero parameter in the channel's memory, and the tick half ignores its own parameter
 * and steps from that memory. The fine ones store and step in one call. Tone portamento also needs
 * its target set at the row start before the ticks can move toward it.
 */
#include "player/sequencer/effects/pitch_effects.h"

#include <algorithm>

#include "player/channel_records.h"
#include "player/sequencer/effects/effect_context.h"
#include "player/sequencer/effects/effect_numbers.h"
#include "player/sequencer/note_period.h"
#include "player/song_model.h"

namespace {

// Portamento up stops here; down has no limit.
constexpr int32_t kLowestPortaPeriod = 56;

}  // namespace

void SetUpPortaUp(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.Porta.UpSpeed, param);
}

void PortaUp(uint8_t, MusicChannel& channel, TickContext&) {
  // With UpSpeed 5 a period of 70 would fall by 20 to 50, so it stops at 56.
  channel.Period = std::max(channel.Period - 4 * channel.Porta.UpSpeed, kLowestPortaPeriod);
  channel.PeriodOffset = 0;
  channel.UpdateFlags |= FlagPitch;
}

void SetUpPortaDown(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.Porta.DownSpeed, param);
}

void PortaDown(uint8_t, MusicChannel& channel, TickContext&) {
  channel.Period += 4 * channel.Porta.DownSpeed;
  channel.PeriodOffset = 0;
  channel.UpdateFlags |= FlagPitch;
}

void AimTonePorta(MusicChannel& channel) {
  channel.TonePorta.Target = channel.NotePeriod;
  // Only these two bits are dropped, so a volume or panning change of the same row still goes
  // through. This must run after the row's note has set NotePeriod and raised its flags.
  channel.UpdateFlags &= static_cast<uint8_t>(~(FlagStart | FlagPitch));
}

void SetUpTonePorta(uint8_t param, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.TonePorta.Speed, param);
  AimTonePorta(channel);
}

void TonePortaStep(MusicChannel& channel) {
  channel.UpdateFlags |= FlagPitch;
  const int32_t step = 4 * channel.TonePorta.Speed;
  const int32_t target = channel.TonePorta.Target;
  // The clamp prevents overshoot: at speed 3 the step is 12, so 100 aimed at 90 lands on 90, not
  // 88. A period already on target takes the else branch and stays there.
  if (channel.Period > target) {
    channel.Period = std::max(channel.Period - step, target);
  } else {
    channel.Period = std::min(channel.Period + step, target);
  }
}

void TonePorta(uint8_t, MusicChannel& channel, TickContext&) { TonePortaStep(channel); }

// The fine portamentos act once, at the row start.

void FinePortaUp(uint8_t y, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.Porta.FineUpSpeed, y);
  channel.Period -= 4 * channel.Porta.FineUpSpeed;
}

void FinePortaDown(uint8_t y, MusicChannel& channel, RowContext&) {
  StoreIfSet(channel.Porta.FineDownSpeed, y);
  channel.Period += 4 * channel.Porta.FineDownSpeed;
}

void ExtraFinePorta(uint8_t param, MusicChannel& channel, RowContext&) {
  if (HighNibble(param) == ExtraFinePortaUp) {
    StoreIfSet(channel.Porta.XFineUpSpeed, LowNibble(param));
    // No factor of 4 here: a nibble of 2 moves the period by 2, where the fine portamento moves it
    // by 8.
    channel.Period -= channel.Porta.XFineUpSpeed;
  } else if (HighNibble(param) == ExtraFinePortaDown) {
    StoreIfSet(channel.Porta.XFineDownSpeed, LowNibble(param));
    channel.Period += channel.Porta.XFineDownSpeed;
  }
}

// The semitone steps go round 0, x, y by the tick number.
void Arpeggio(uint8_t param, MusicChannel& channel, TickContext& context) {
  if (param == 0) return;
  // For parameter 0x47, ticks 1 and 4 add 4 semitones, ticks 2 and 5 add 7. Tick 3 writes no
  // offset, so it relies on PeriodOffset having been cleared beforehand.
  const int32_t phase = context.Song->Tick % 3;
  if (phase != 0) {
    const int32_t semitones = phase == 1 ? HighNibble(param) : LowNibble(param);
    if (context.Song->Flags & kLinearFrequencyFlag) {
      channel.PeriodOffset = kLinearUnitsPerSemitone * semitones;
    } else {
      channel.PeriodOffset = AmigaPeriod(channel.RealNote + semitones, *context.Sample) -
                             AmigaPeriod(channel.RealNote, *context.Sample);
    }
  }
  channel.UpdateFlags |= FlagPitch;
}

// Changes the sample record itself, so every later note of the sample on any
// channel hears it. The silent stand-in sample is left untouched.
void SetFineTune(uint8_t y, MusicChannel&, RowContext& context) {
  if (context.Sample != context.EmptySample) context.Sample->FineTune = static_cast<int8_t>(y);
}
