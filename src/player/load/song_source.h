// Where LoadSong reads a module from: a memory block here, a file or a
// program resource through the player's platform (platform_sources.h).
// LoadSong reads only through SourceRead and SourceSeek and never looks at
// their outcome; a source that ends early simply delivers nothing.
#pragma once

#include <cstdint>

// SourceSeek origins.
inline constexpr int32_t kSeekFromStart = 0;
inline constexpr int32_t kSeekFromCurrent = 1;

struct SongSource {
  const uint8_t* SourceData;  // the caller's block or the loaded resource
  int32_t SourceLength;       // byte count of SourceData
  int32_t SourcePos;          // read offset; may run past SourceLength
  void* SourceFile;           // open file of a file source, opaque here
  // What SourceOpen looks for: the file name of a file source, the name of
  // a resource source (a text or an integer identifier) and the module that
  // holds the resource (0: the program itself).
  const void* SourceName;
  std::uintptr_t SourceModule;
  // Chosen by the Use...Source functions; SourceOpen returns 0 on failure.
  int (*SourceOpen)(SongSource& source);
  void (*SourceRead)(SongSource& source, void* destination, int32_t count);
  void (*SourceSeek)(SongSource& source, int32_t offset, int32_t origin);
  void (*SourceClose)(SongSource& source);
};

// Copies the next count bytes to destination and advances. Bytes past the
// end of the source leave the destination as it was.
inline void SourceRead(SongSource& source, void* destination, int32_t count) {
  source.SourceRead(source, destination, count);
}

// Moves to offset from the start (kSeekFromStart) or from the current
// position (kSeekFromCurrent, offset may be negative).
inline void SourceSeek(SongSource& source, int32_t offset, int32_t origin) {
  source.SourceSeek(source, offset, origin);
}

// Makes source a memory source over length bytes at data, positioned at 0;
// opening and closing it do nothing. A read copies what lies before
// SourceLength and advances SourcePos by the full count; a seek to a target
// below 0 or beyond SourceLength is ignored. SourcePos never overflows: it
// stops at INT32_MAX.
void UseMemorySource(SongSource& source, const void* data, int32_t length);
