// What the page's audio worklet calls: the music of the program, played by
// its one player (ThePlayer) from a module in memory.
#include <cstdint>

#include "player/control/play_song.h"
#include "player/control/player_entries.h"
#include "player/player_state.h"
#include "player/web/web_audio_feed.h"

namespace {

// The frames of one call, handed to the worklet; reused, so that playing
// allocates nothing.
std::int16_t next_frames[kMostFeedFrames * kOutputChannels];

}  // namespace

extern "C" {

// Plays length bytes of a module from memory, as the program's start-up
// does; the bytes may go as soon as this returns. 1 when the song plays.
int WebPlayMusic(const std::uint8_t* bytes, std::int32_t length) {
  if (length <= 0) bytes = nullptr;
  return PlaySong(bytes, static_cast<std::uintptr_t>(length), PLAY_MEMORY);
}

void WebStopMusic() { StopSong(); }

// The next frames frames of music, interleaved 16-bit stereo; null when
// nothing plays.
const std::int16_t* WebNextMusicFrames(std::uint32_t frames) {
  return PlayNextFrames(ThePlayer, next_frames, frames) ? next_frames : nullptr;
}

// Left mean level in the high 16 bits, right in the low ones.
std::uint32_t WebMusicLevels() { return GetSongLevels(); }

// How far the song has played, in milliseconds.
std::uint32_t WebMusicTime() { return GetSongTime(); }

}  // extern "C"
