// FillBlock: one block of the output ring, sequencer ticks included.

#include "player/mix/block_fill.h"

#include <algorithm>
#include <cstdint>

#include <emmintrin.h>

#include "player/mix/mixer.h"
#include "player/player_state.h"
#include "player/sequencer/sequencer.h"
#include "player/song_model.h"

namespace {

constexpr uint32_t kFramesPerMillisecond = kFrameRate / 1000;

// Adding and taking away 1.5 x 2^23 leaves a float of magnitude below 2^22
// without fraction bits, rounded to the nearest integer, halves to even.
constexpr float kRoundingShifter = 12582912.0f;

// Runs the sequencer and the mixer over the whole block. Returns false at
// the end of a song that must not loop.
bool MixBlock(PlayerState& player) {
  XmSong& song = player.Song;
  uint32_t done = 0;
  while (done < kBlockFrames) {
    if (song.TickFramesLeft == 0 && !StartTick(player)) return false;
    uint32_t frames = std::min(kBlockFrames - done, song.TickFramesLeft);
    MixVoices(song, player.MixBuffer, done, frames);
    // Each stretch drops its remainder, so the clock runs a little slow.
    song.PlayTimeMs += frames / kFramesPerMillisecond;
    song.TickFramesLeft -= frames;
    done += frames;
  }
  player.LevelRing[player.WriteBlock].TimeMs.store(song.PlayTimeMs, std::memory_order_relaxed);
  return true;
}

// Rounds, clamps and scales the block's mix into 16-bit samples, four at a
// time, and returns the sums of the absolute left and right samples. The
// scaled sample n = 16 x s lies within 2^19, so the single-precision
// quotient n / divisor truncates to exactly the integer quotient (it can
// never round across a whole number). At full volume (divisor 16) the
// quotient is the rounded sample itself and the division is left out.
template <bool kFullVolume>
void ConvertSamples(const float* mix, int16_t* block, int32_t divisor, uint32_t& leftSum,
                    uint32_t& rightSum) {
  const __m128 low = _mm_set1_ps(-32768.0f);
  const __m128 high = _mm_set1_ps(32767.0f);
  const __m128 shifter = _mm_set1_ps(kRoundingShifter);
  const __m128 divisorAsFloat = _mm_set1_ps(static_cast<float>(divisor));
  auto scale = [&](const float* values) {
    __m128 clamped = _mm_min_ps(_mm_max_ps(_mm_load_ps(values), low), high);
    __m128i rounded = _mm_cvttps_epi32(_mm_sub_ps(_mm_add_ps(clamped, shifter), shifter));
    if constexpr (kFullVolume) return rounded;
    __m128 scaled = _mm_cvtepi32_ps(_mm_slli_epi32(rounded, 4));
    __m128i quotient = _mm_cvttps_epi32(_mm_div_ps(scaled, divisorAsFloat));
    // Keep the low 16 bits, sign-extended, as the store to a 16-bit sample does.
    return _mm_srai_epi32(_mm_slli_epi32(quotient, 16), 16);
  };
  auto absolute = [](__m128i v) {
    __m128i sign = _mm_srai_epi32(v, 31);
    return _mm_sub_epi32(_mm_xor_si128(v, sign), sign);
  };
  // Lanes 0 and 2 hold left samples, lanes 1 and 3 right ones.
  __m128i sums = _mm_setzero_si128();
  for (uint32_t i = 0; i < kBlockSamples; i += 8) {
    __m128i first = scale(mix + i);
    __m128i second = scale(mix + i + 4);
    _mm_store_si128(reinterpret_cast<__m128i*>(block + i), _mm_packs_epi32(first, second));
    sums = _mm_add_epi32(sums, _mm_add_epi32(absolute(first), absolute(second)));
  }
  alignas(16) uint32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums);
  leftSum = lanes[0] + lanes[2];
  rightSum = lanes[1] + lanes[3];
}

}  // namespace

void ConvertBlock(PlayerState& player) {
  int32_t divisor = player.VolumeDivisor.load(std::memory_order_relaxed);
  // 0 means the volume was never set; a division by it would be fatal.
  if (divisor == 0) divisor = static_cast<int32_t>(kFullVolumeDivisor);
  int16_t* block = player.OutputRing + player.WriteBlock * kBlockSamples;
  uint32_t leftSum = 0;
  uint32_t rightSum = 0;
  if (divisor == static_cast<int32_t>(kFullVolumeDivisor)) {
    ConvertSamples<true>(player.MixBuffer, block, divisor, leftSum, rightSum);
  } else {
    ConvertSamples<false>(player.MixBuffer, block, divisor, leftSum, rightSum);
  }
  player.WriteBlock = (player.WriteBlock + 1) % kRingBlocks;
  uint32_t level = ((leftSum / kBlockFrames) << 16) | ((rightSum / kBlockFrames) & 0xFFFF);
  player.LevelRing[player.WriteBlock].Level.store(level, std::memory_order_relaxed);
}

bool FillBlock(PlayerState& player) {
  std::fill(std::begin(player.MixBuffer), std::end(player.MixBuffer), 0.0f);
  // While paused the block stays silent and the song stands still.
  if (player.Paused.load(std::memory_order_relaxed) == 0 && !MixBlock(player)) return false;
  ConvertBlock(player);
  return true;
}
