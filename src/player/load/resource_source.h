// A song source that reads a raw-data program resource, found through the
// player's platform.
#pragma once

#include <cstdint>

struct SongSource;

// An RT_RCDATA resource called name (a text, or an integer identifier in the
// resource form) in module (0: the program itself). Once found it reads like
// a memory block.
void UseResourceSource(SongSource& source, const void* name, std::uintptr_t module);
