#include "program/music_check.h"

#include "refusal.h"

SongCheck CheckMusic(const NamedInput& music, std::vector<std::string>& warnings) {
  SongCheck song = CheckSong(music.bytes);
  if (song.refusal && !song.beginsAsXm && !music.bytes.empty()) {
    throw Refusal(music.name + " is not an XM module: " + *song.refusal);
  }
  if (song.refusal) throw Refusal(music.name + ": the program would not play it: " + *song.refusal);
  AddWarnings(warnings, music, song.warnings);
  return song;
}
