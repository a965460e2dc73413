// A song source that reads a file through the player's platform.
#pragma once

struct SongSource;

// A NUL-terminated ANSI file name, opened for reading, shared for reading.
// Reads past the end deliver nothing.
void UseFileSource(SongSource& source, const char* name);
