// Loads any bytes as an XM module; whatever loads is played for two seconds
// through the block fill, so the sequencer and the mixer meet every model
// the loader can build. Any sanitizer finding is a failure.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/mix/block_fill.h"
#include "player/load/memory_source.h"
#include "player/player_state.h"
#include "player/load/song_loader.h"

namespace {

// Smaller than the program's bound so each run stays quick; large enough for
// every real module we have.
constexpr size_t kFuzzHeapLimit = size_t{32} << 20;
constexpr uint32_t kRenderBlocks = 2 * kFrameRate / kBlockFrames;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT32_MAX) return 0;
  auto player = std::make_unique<PlayerState>();
  player->VolumeDivisor = kFullVolumeDivisor;
  if (!CreateSongArena(player->PlayerHeap, kFuzzHeapLimit)) return 0;
  UseMemorySource(player->SongSource, data, static_cast<int32_t>(size));
  if (LoadSong(*player) != 0) {
    // Even blocks play looped; odd-length inputs play without looping, so
    // the end of a song is reached too.
    player->NoLoop = size & 1;
    for (uint32_t block = 0; block < kRenderBlocks; ++block)
      if (!FillBlock(*player)) break;
  }
  DestroySongArena(player->PlayerHeap);
  return 0;
}
