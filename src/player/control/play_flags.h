// Flags of PlaySong. Bits not named here, such as 4, are ignored.
#pragma once

#include <cstdint>

// The source is the address of the module's bytes, the second argument their
// count.
inline constexpr std::uint32_t PLAY_MEMORY = 1;
// The source is a NUL-terminated ANSI file name; counts only without
// PLAY_MEMORY. With neither flag the source names a program resource
// (RT_RCDATA) and the second argument is the module that holds it (0: the
// program itself).
inline constexpr std::uint32_t PLAY_FILE = 2;
// At the end of the song stop instead of starting again.
inline constexpr std::uint32_t PLAY_NOLOOP = 8;
// Start paused.
inline constexpr std::uint32_t PLAY_PAUSED = 16;
