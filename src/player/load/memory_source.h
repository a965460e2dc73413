// A song source over bytes in memory: the caller's block, and the reading
// side of a resource source, whose bytes are in memory too.
#pragma once

#include <cstdint>

struct SongSource;

// A read copies what lies before SourceLength and advances SourcePos by the
// full count; a seek to a target below 0 or beyond SourceLength is ignored.
// SourcePos never overflows: it stops at INT32_MAX.
int MemorySourceOpen(SongSource& source);   // does nothing, returns 1
void MemorySourceRead(SongSource& source, void* destination, int32_t count);
void MemorySourceSeek(SongSource& source, int32_t offset, int32_t origin);
void MemorySourceClose(SongSource& source);  // does nothing

// Makes source a memory source over length bytes at data, positioned at 0.
void UseMemorySource(SongSource& source, const void* data, int32_t length);
