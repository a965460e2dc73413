/*
 * Serves module bytes from a memory block the caller must keep alive. UseMemorySource installs the
 * handlers; reads and seeks then share SourcePos, which a read may push past the end but a seek
 * may not.
 */
#include "player/load/song_source.h"

#include <cstdint>
#include <cstring>

namespace {

// Positions are kept in 64 bits while computed: a module may ask for far
// more bytes than it holds, and SourcePos must not wrap around.
int32_t ClampPosition(int64_t position) {
  return position > INT32_MAX ? INT32_MAX : static_cast<int32_t>(position);
}

int MemorySourceOpen(SongSource&) { return 1; }

void MemorySourceClose(SongSource&) {}

void MemorySourceRead(SongSource& source, void* destination, int32_t count) {
  if (count <= 0) return;
  const int64_t position = source.SourcePos;
  const int64_t available = int64_t{source.SourceLength} - position;
  const int64_t n = count < available ? count : available;
  if (n <= 0) return;
  std::memcpy(destination, source.SourceData + position, static_cast<size_t>(n));
  // Moves by count, not n: at position 90 of 100, a read of 40 copies 10 bytes and leaves 130, so
  // the next read finds nothing available.
  source.SourcePos = ClampPosition(position + count);
}

void MemorySourceSeek(SongSource& source, int32_t offset, int32_t origin) {
  // Any origin other than kSeekFromCurrent counts from the start.
  const int64_t target = origin == kSeekFromCurrent ? int64_t{source.SourcePos} + offset : offset;
  if (target < 0 || target > source.SourceLength) return;
  source.SourcePos = static_cast<int32_t>(target);
}

}  // namespace

void UseMemorySource(SongSource& source, const void* data, int32_t length) {
  source = SongSource{};
  source.SourceData = static_cast<const uint8_t*>(data);
  source.SourceLength = length;
  source.SourceOpen = MemorySourceOpen;
  source.SourceRead = MemorySourceRead;
  source.SourceSeek = MemorySourceSeek;
  source.SourceClose = MemorySourceClose;
}
