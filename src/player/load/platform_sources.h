// The song sources that reach the system through the player's platform: a
// file and a program resource. The memory source needs no system and lives
// apart (song_source.h), so a tool that loads from memory links no platform.
#pragma once

#include <cstdint>

struct SongSource;

// Makes source a file source, read through the player's platform: a
// NUL-terminated ANSI file name, opened for reading, shared for reading.
// Reads past the end deliver nothing.
void UseFileSource(SongSource& source, const char* name);

// Makes source a resource source: an RT_RCDATA resource called name (a
// text, or an integer identifier in the resource form) in module (0: the
// program itself), found through the player's platform. Once found it reads
// like a memory block.
void UseResourceSource(SongSource& source, const void* name, std::uintptr_t module);
