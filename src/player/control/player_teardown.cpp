/*
 * Takes a player down along two paths that end in the same release of device and song. One waits
 * for the audio thread first; the other may run on that very thread and so does not wait. Handles
 * are tested before use and cleared on release, so a repeated stop skips them.
 */
#include "player/control/player_teardown.h"

#include <cstring>

#include "player/memory/player_heap.h"
#include "player/player_platform.h"
#include "player/player_state.h"

namespace {

// What both stops share once the audio thread is dealt with.
void ReleaseDeviceAndSong(PlayerState& player) {
  PlayerPlatform& platform = ActivePlayerPlatform();
  player.AudioThreadHandle = nullptr;
  player.WriteBlock = 0;
  if (player.OutputDevice != nullptr) {
    PlatformHandle device = player.OutputDevice;
    player.OutputDevice = nullptr;
    platform.CloseOutputDevice(device);
  }
  // The arena stands for a loaded song; without one, levels and title are left alone.
  if (SongArenaExists(player.PlayerHeap)) {
    DestroyPlayerHeap(player);
    player.LevelIndex = 0;
    for (BlockLevel& entry : player.LevelRing) {
      entry.Level = 0;
      entry.TimeMs = 0;
    }
    // The title reads as empty; the bytes behind stay as they were.
    std::memset(player.SongTitle, 0, 4);
  }
}

}  // namespace

void TearDownPlayer(PlayerState& player) {
  PlayerPlatform& platform = ActivePlayerPlatform();
  if (player.AudioThreadHandle != nullptr) {
    // The request comes before the wait, and the wait before the release, so the thread is no
    // longer filling blocks when the song's heap goes.
    player.StopRequest = 1;
    platform.WaitForThread(player.AudioThreadHandle);
    platform.CloseThread(player.AudioThreadHandle);
  }
  ReleaseDeviceAndSong(player);
}

void EndSongWithoutLoop(PlayerState& player) {
  player.StopRequest = 1;
  // There is no handle yet when the song ends within the blocks mixed before the thread starts.
  if (player.AudioThreadHandle != nullptr) {
    ActivePlayerPlatform().CloseThread(player.AudioThreadHandle);
  }
  ReleaseDeviceAndSong(player);
}
