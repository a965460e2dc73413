// The two song sources besides memory (song_source.h): a file opened by name
// and a raw-data program resource. Both go through the player's platform.
#pragma once

#include <cstdint>

struct SongSource;

// A NUL-terminated ANSI file name, opened for reading, shared for reading.
// Reads past the end deliver nothing.
void UseFileSource(SongSource& source, const char* name);

// An RT_RCDATA resource called name (a text, or an integer identifier in the
// resource form) in module (0: the program itself). Once found it reads like
// a memory block.
void UseResourceSource(SongSource& source, const void* name, std::uintptr_t module);
