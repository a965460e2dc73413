#include "player/sequencer/note_period.h"

#include <cmath>
#include <cstdlib>

#include "player/song_model.h"

namespace {

constexpr int32_t kLinearTopPeriod = 7680;

// An Amiga period k semitones above the lowest one: 13.375 x 2^(k/12). The
// whole octaves are applied exactly, so whole-octave values that land on a
// half (53.5 at k = 24) come out the same with every maths library.
int32_t SemitonePeriod(int32_t k) {
  const int32_t octaves = k >= 0 ? k / 12 : -((11 - k) / 12);
  const int32_t semitones = k - 12 * octaves;
  const double scale = std::ldexp(std::exp2(static_cast<double>(semitones) / 12.0), octaves);
  return static_cast<int32_t>(std::nearbyint(13.375 * scale));
}

}  // namespace

int32_t AmigaPeriod(int32_t realNote, const XmSample& sample) {
  const int32_t base = SemitonePeriod(132 - realNote);
  // Finetune bends toward the next semitone in its own direction; -128
  // reaches the note below exactly.
  const int32_t neighbour = SemitonePeriod(sample.FineTune >= 0 ? 131 - realNote : 133 - realNote);
  return base + (std::abs(static_cast<int32_t>(sample.FineTune)) * (neighbour - base)) / 128;
}

int32_t PeriodOfNote(const XmSong& song, int32_t realNote, const XmSample& sample) {
  if (song.Flags & kLinearFrequencyFlag) {
    return kLinearTopPeriod - kLinearUnitsPerSemitone * realNote - sample.FineTune / 2;
  }
  return AmigaPeriod(realNote, sample);
}
