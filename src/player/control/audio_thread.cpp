#include "player/control/audio_thread.h"

#include "player/control/player_teardown.h"
#include "player/mix/block_fill.h"
#include "player/player_platform.h"
#include "player/player_state.h"

namespace {

constexpr std::uint32_t kPollMilliseconds = 5;

std::uint32_t PlayingBlock(PlayerState& player) {
  return ActivePlayerPlatform().PlayedBytes(player.OutputDevice) / kBlockBytes % kRingBlocks;
}

}  // namespace

bool FillNextBlock(PlayerState& player) {
  if (player.Paused == 0) player.LevelIndex = (player.LevelIndex + 1) % kRingBlocks;
  if (FillBlock(player)) return true;
  EndSongWithoutLoop(player);
  return false;
}

void AudioThread(void* context) {
  PlayerState& player = *static_cast<PlayerState*>(context);
  PlayerPlatform& platform = ActivePlayerPlatform();
  for (;;) {
    // The position is asked again only once the thread has caught up, so
    // it fills at most one block per sleep.
    const std::uint32_t playing = PlayingBlock(player);
    for (;;) {
      platform.Sleep(kPollMilliseconds);
      if (player.StopRequest != 0) return;
      if (player.WriteBlock == playing) break;
      // Ending here rather than after one more sleep: a PlaySong that
      // follows at once clears the stop request, and this thread must not
      // live on into the next song.
      if (!FillNextBlock(player)) return;
    }
  }
}
