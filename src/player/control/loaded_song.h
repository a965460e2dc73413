// A song loaded from memory into a player state of its own, played block
// after block without a device: what the tools, the tests and the fuzz
// harness need of the player. It loads as PlaySong does from memory and
// mixes through the same block fill, so its blocks are the ones the program
// sends to its device, the 16 of the pre-fill first. The song's memory goes
// with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/memory/player_alloc.h"

struct LoadRefusal;
struct PlayerState;
struct XmSong;

class LoadedSong {
 public:
  LoadedSong();
  ~LoadedSong();
  // A song moved from may only be loaded again or destroyed.
  LoadedSong(LoadedSong&&) noexcept;
  LoadedSong& operator=(LoadedSong&&) noexcept;

  // Loads length bytes of a module, through an arena that may take up to
  // limit bytes; a song loaded before goes first, and the blocks start
  // again at the first of the ring. The bytes may go as soon as this
  // returns. False when the player would not play the module, with
  // the reason in Refusal().
  bool Load(const void* bytes, std::int32_t length, std::size_t limit = kSongArenaLimit);

  bool Loaded() const { return loaded_; }
  const LoadRefusal& Refusal() const;
  // At most 20 characters, as the player keeps it.
  const char* Title() const;
  std::uint32_t Channels() const;

  // Plays the song once instead of looping it, as PLAY_NOLOOP does.
  void SetNoLoop(bool noLoop);

  // Mixes the next block and returns its 1024 interleaved stereo frames,
  // valid until the next call; null when nothing is loaded and from the end
  // of a song played without looping on.
  const std::int16_t* NextBlock();

  // The whole state, for what the calls above do not cover.
  PlayerState& Player() { return *player_; }
  const PlayerState& Player() const { return *player_; }
  XmSong& Song() const;

 private:
  void Release();

  std::unique_ptr<PlayerState> player_;
  bool loaded_ = false;
  bool ended_ = false;
};
