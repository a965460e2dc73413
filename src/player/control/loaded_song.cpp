/*
 * Drives the player without a device. Load drops the previous arena, creates a new one and reads
 * the module into the owned player state; each NextBlock then mixes one block of the output ring
 * and hands out a pointer into it. The loaded_ and ended_ flags gate the mixing, and a move
 * carries them along with the state.
 */
#include "player/control/loaded_song.h"

#include <utility>

#include "player/load/song_loader.h"
#include "player/load/song_source.h"
#include "player/mix/block_fill.h"
#include "player/player_state.h"

// Value-initialised: all zero, as a fresh process finds the player.
LoadedSong::LoadedSong() : player_(std::make_unique<PlayerState>()) {}

LoadedSong::~LoadedSong() { Release(); }

LoadedSong::LoadedSong(LoadedSong&& other) noexcept
    : player_(std::move(other.player_)), loaded_(other.loaded_), ended_(other.ended_) {
  // The source has no player left, so its NextBlock must stop at this flag before it reaches the
  // null pointer.
  other.loaded_ = false;
}

LoadedSong& LoadedSong::operator=(LoadedSong&& other) noexcept {
  if (this != &other) {
    // The arena held here has to go while player_ still leads to it.
    Release();
    player_ = std::move(other.player_);
    loaded_ = other.loaded_;
    ended_ = other.ended_;
    other.loaded_ = false;
  }
  return *this;
}

void LoadedSong::Release() {
  loaded_ = false;
  if (!player_) return;
  DestroySongArena(player_->PlayerHeap);
  player_->WriteBlock = 0;
}

bool LoadedSong::Load(const void* bytes, std::int32_t length, std::size_t limit) {
  Release();
  if (!player_) player_ = std::make_unique<PlayerState>();
  PlayerState& player = *player_;
  ended_ = false;
  // The state is reused from load to load, so a divisor set earlier is kept.
  if (player.VolumeDivisor == 0) player.VolumeDivisor = static_cast<std::int32_t>(kFullVolumeDivisor);
  if (!CreateSongArena(player.PlayerHeap, limit)) {
    player.LoadRefusal = {LoadRefusalReason::OutOfMemory, 0, 0, 0};
    return false;
  }
  UseMemorySource(player.SongSource, bytes, length);
  loaded_ = LoadSong(player) != 0;
  return loaded_;
}

const LoadRefusal& LoadedSong::Refusal() const { return player_->LoadRefusal; }

const char* LoadedSong::Title() const { return player_->SongTitle; }

std::uint32_t LoadedSong::Channels() const { return player_->Song.ChannelCount; }

XmSong& LoadedSong::Song() const { return player_->Song; }

void LoadedSong::SetNoLoop(bool noLoop) { player_->NoLoop = noLoop ? 1 : 0; }

const std::int16_t* LoadedSong::NextBlock() {
  if (!loaded_ || ended_) return nullptr;
  PlayerState& player = *player_;
  // Taken before FillBlock, which moves WriteBlock on to the following block.
  const std::int16_t* block = player.OutputRing + player.WriteBlock * kBlockSamples;
  if (!FillBlock(player)) {
    ended_ = true;
    return nullptr;
  }
  return block;
}
