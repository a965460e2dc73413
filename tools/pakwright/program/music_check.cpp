/*
 * Turns the song check's verdict into a Refusal, or into warnings that name the music.
 */
#include "program/music_check.h"

#include "refusal.h"

SongCheck CheckMusic(const NamedInput& music, std::vector<std::string>& warnings) {
  SongCheck song = CheckSong(music.bytes);
  if (song.refusal) throw Refusal(MusicRefusalText(music.name, song));
  AddWarnings(warnings, music, song.warnings);
  return song;
}
