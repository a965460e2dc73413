#pragma once
// The music start: the last step of Form1Start. Plays PatchName + ".xm"
// from the working directory when it is there.

#include <cstdint>
#include <string>

class FileRoutines;

// The player entry the music start hands the module to: PlaySong in the
// program.
using PlayModule = int (*)(const void* source, std::uintptr_t length, std::uint32_t flags);

// Reads PatchName + ".xm" whole and plays it from memory; the buffer goes
// when this returns. No such file (or a folder of that name): no music.
// A file that exists but cannot be opened for reading and writing, or read
// in full, raises FileError. A module the player rejects is not looked at.
void StartMusic(const std::string& patchName, FileRoutines& files, PlayModule play);
