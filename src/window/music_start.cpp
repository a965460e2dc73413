#include "window/music_start.h"

// The player is not wired in yet: the program starts silent.
void StartMusic(const std::string&, FileRoutines&) {}
