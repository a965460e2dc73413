#pragma once
// The --info report of xmrender: what the player made of a module.

#include <cstdio>

struct PlayerState;

void PrintSongInfo(const PlayerState& player, std::FILE* out);
