// Loads any bytes as an XM module; whatever loads is played for two seconds
// through the block fill, so the sequencer and the mixer meet every model
// the loader can build. Any sanitizer finding is a failure.
#include <cstddef>
#include <cstdint>

#include "player/control/loaded_song.h"
#include "player/output_format.h"

namespace {

// Smaller than the program's bound so each run stays quick; large enough for
// every real module we have.
constexpr size_t kFuzzHeapLimit = size_t{32} << 20;
constexpr uint32_t kRenderBlocks = 2 * kFrameRate / kBlockFrames;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT32_MAX) return 0;
  LoadedSong song;
  if (song.Load(data, static_cast<int32_t>(size), kFuzzHeapLimit)) {
    // Even-length inputs play looped; odd-length ones without looping, so
    // the end of a song is reached too.
    song.SetNoLoop((size & 1) != 0);
    for (uint32_t block = 0; block < kRenderBlocks; ++block)
      if (song.NextBlock() == nullptr) break;
  }
  return 0;
}
