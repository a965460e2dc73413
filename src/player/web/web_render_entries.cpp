// renderSong of the page: a song rendered block after block into memory,
// exactly the blocks the program sends to its device (and xmrender writes):
// the 16 that PlaySong mixes before the device starts, then the block fill
// as the ring moves on. A player state of its own, so that rendering never
// touches the music that plays.
#include <cstdint>
#include <new>

#include "player/mix/block_fill.h"
#include "player/control/play_song.h"
#include "player/player_state.h"

namespace {


PlayerState* rendering = nullptr;
std::uint32_t blocks_handed_out = 0;

}  // namespace

extern "C" {

void WebRenderClose() {
  if (rendering == nullptr) return;
  StopSong(*rendering);
  delete rendering;
  rendering = nullptr;
}

// Loads length bytes of a module, looping at its end as the program plays
// it. 0 when the player cannot play it; the bytes may go at once.
int WebRenderOpen(const std::uint8_t* bytes, std::int32_t length) {
  WebRenderClose();
  if (length <= 0) return 0;
  // Value-initialised: all zero, as a fresh process finds the player.
  rendering = new (std::nothrow) PlayerState();
  if (rendering == nullptr) return 0;
  if (PlaySong(*rendering, bytes, static_cast<std::uintptr_t>(length), PLAY_MEMORY) == 0) {
    WebRenderClose();
    return 0;
  }
  blocks_handed_out = 0;
  return 1;
}

// The next block of 1024 interleaved stereo frames; null when nothing is
// open.
const std::int16_t* WebRenderBlock() {
  if (rendering == nullptr) return nullptr;
  if (blocks_handed_out < kRingBlocks) {
    return rendering->OutputRing + blocks_handed_out++ * kBlockSamples;
  }
  const std::int16_t* block = rendering->OutputRing + rendering->WriteBlock * kBlockSamples;
  // A looping song never ends, so the fill cannot fail here.
  if (!FillBlock(*rendering)) return nullptr;
  return block;
}

}  // extern "C"
