#pragma once
// The music beside a patch program, checked as make and html check it: by
// the player's own loader (song_check.h), naming the module in messages.

#include <string>
#include <vector>

#include "program/named_input.h"
#include "player/load/song_check.h"

// Refuses a module the program would not play, naming it and the reason
// (a file that is no XM module at all as such);
// adds what loads but is probably not what was meant to warnings.
SongCheck CheckMusic(const NamedInput& music, std::vector<std::string>& warnings);
