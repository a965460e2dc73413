// renderSong of the page: a song rendered block after block into memory,
// exactly the blocks the program sends to its device (and xmrender writes):
// the 16 that PlaySong mixes before the device starts, then the block fill
// as the ring moves on. A player state of its own, so that rendering never
// touches the music that plays.
#include <cstdint>
#include <new>

#include "player/control/loaded_song.h"

namespace {

LoadedSong* rendering = nullptr;

}  // namespace

extern "C" {

void WebRenderClose() {
  delete rendering;
  rendering = nullptr;
}

// Loads length bytes of a module, looping at its end as the program plays
// it. 0 when the player cannot play it; the bytes may go at once.
int WebRenderOpen(const std::uint8_t* bytes, std::int32_t length) {
  WebRenderClose();
  if (length <= 0) return 0;
  try {
    rendering = new LoadedSong();
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!rendering->Load(bytes, length)) {
    WebRenderClose();
    return 0;
  }
  return 1;
}

// The next block of 1024 interleaved stereo frames; null when nothing is
// open. A looping song never ends, so an open one always has a next block.
const std::int16_t* WebRenderBlock() {
  return rendering != nullptr ? rendering->NextBlock() : nullptr;
}

}  // extern "C"
