#include "player/control/play_song.h"

#include "player/control/audio_thread.h"
#include "player/control/player_teardown.h"
#include "player/load/platform_sources.h"
#include "player/load/song_loader.h"
#include "player/load/song_source.h"
#include "player/memory/player_heap.h"
#include "player/mix/block_fill.h"
#include "player/player_platform.h"
#include "player/player_state.h"

namespace {

void ChooseSource(SongSource& source, const void* address, std::uintptr_t lengthOrModule,
                  std::uint32_t flags) {
  if ((flags & PLAY_MEMORY) != 0) {
    UseMemorySource(source, address, static_cast<std::int32_t>(lengthOrModule));
  } else if ((flags & PLAY_FILE) != 0) {
    UseFileSource(source, static_cast<const char*>(address));
  } else {
    UseResourceSource(source, address, lengthOrModule);
  }
}

// Opens the source, loads the song from it and closes it again.
bool LoadFromSource(PlayerState& player) {
  SongSource& source = player.SongSource;
  if (source.SourceOpen(source) == 0) return false;
  const int loaded = LoadSong(player);
  source.SourceClose(source);
  return loaded != 0;
}

// Fills the whole ring before the device starts. A song without looping
// that ends in here tears the player down, which also ends the pre-fill.
void PreFill(PlayerState& player) {
  do {
    if (!FillBlock(player)) {
      EndSongWithoutLoop(player);
      return;
    }
  } while (player.WriteBlock != 0);
}

int Fail(PlayerState& player) {
  TearDownPlayer(player);
  return 0;
}

}  // namespace

int PlaySong(PlayerState& player, const void* source, std::uintptr_t lengthOrModule,
             std::uint32_t flags) {
  PlayerPlatform& platform = ActivePlayerPlatform();
  TearDownPlayer(player);
  if (source == nullptr) return 0;

  ChooseSource(player.SongSource, source, lengthOrModule, flags);
  player.NoLoop = (flags & PLAY_NOLOOP) != 0 ? 1 : 0;
  player.Paused = static_cast<std::uint8_t>(flags & PLAY_PAUSED);
  if (player.VolumeDivisor == 0) player.VolumeDivisor = static_cast<std::int32_t>(kFullVolumeDivisor);

  // A missing device is not acted on yet: the song still loads and
  // pre-fills, and starting the device fails below.
  player.OutputDevice = platform.OpenOutputDevice();
  if (!CreatePlayerHeap(player)) return Fail(player);
  if (!LoadFromSource(player)) return Fail(player);

  platform.PrepareRing(player.OutputDevice, player.OutputRing, kOutputRingBytes);
  PreFill(player);

  player.StopRequest = 0;
  if (!platform.StartRing(player.OutputDevice)) return Fail(player);
  PlatformHandle thread = platform.StartThread(AudioThread, &player);
  if (thread == nullptr) return Fail(player);
  player.AudioThreadHandle = thread;
  platform.MakeTimeCritical(thread);
  return 1;
}

void StopSong(PlayerState& player) { TearDownPlayer(player); }

void PauseSong(PlayerState& player) { player.Paused = 1; }

void ResumeSong(PlayerState& player) { player.Paused = 0; }

int PlaySong(const void* source, std::uintptr_t lengthOrModule, std::uint32_t flags) {
  return PlaySong(ThePlayer, source, lengthOrModule, flags);
}

void StopSong() { StopSong(ThePlayer); }

void PauseSong() { PauseSong(ThePlayer); }

void ResumeSong() { ResumeSong(ThePlayer); }
