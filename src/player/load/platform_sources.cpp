/*
 * Sets up song sources by filling in their callbacks; nothing is opened until the open callback
 * runs. A file source passes each call on to the platform. A resource source uses the platform
 * only to find its bytes, then reads them through the memory callbacks. Only the name's pointer is
 * kept, so the name must stay valid until the open.
 */
#include "player/load/platform_sources.h"

#include "player/load/song_source.h"
#include "player/player_platform.h"

namespace {

int FileSourceOpen(SongSource& source) {
  source.SourceFile =
      ActivePlayerPlatform().OpenSongFile(static_cast<const char*>(source.SourceName));
  return source.SourceFile != nullptr ? 1 : 0;
}

void FileSourceRead(SongSource& source, void* destination, std::int32_t count) {
  // A negative count must stop here: cast to unsigned, -1 would ask for 4294967295 bytes.
  if (count <= 0) return;
  ActivePlayerPlatform().ReadSongFile(source.SourceFile, destination,
                                      static_cast<std::uint32_t>(count));
}

void FileSourceSeek(SongSource& source, std::int32_t offset, std::int32_t origin) {
  // An origin other than kSeekFromStart is passed on as 1, relative to the current position.
  ActivePlayerPlatform().SeekSongFile(source.SourceFile, offset,
                                      origin == kSeekFromStart ? 0 : 1);
}

void FileSourceClose(SongSource& source) {
  ActivePlayerPlatform().CloseSongFile(source.SourceFile);
  source.SourceFile = nullptr;
}

// Once found, the resource's bytes are read as a memory block.
int ResourceSourceOpen(SongSource& source) {
  const void* data = nullptr;
  std::int32_t length = 0;
  if (!ActivePlayerPlatform().FindSongResource(source.SourceName, source.SourceModule, &data,
                                               &length)) {
    return 0;
  }
  source.SourceData = static_cast<const std::uint8_t*>(data);
  source.SourceLength = length;
  source.SourcePos = 0;
  return 1;
}

}  // namespace

void UseFileSource(SongSource& source, const char* name) {
  // Clears whatever an earlier use left in the source before the new fields go in.
  source = SongSource{};
  source.SourceName = name;
  source.SourceOpen = FileSourceOpen;
  source.SourceRead = FileSourceRead;
  source.SourceSeek = FileSourceSeek;
  source.SourceClose = FileSourceClose;
}

void UseResourceSource(SongSource& source, const void* name, std::uintptr_t module) {
  // Must come first, since it sets up the whole source; afterwards only the open callback is
  // replaced, and read, seek and close stay those of memory.
  UseMemorySource(source, nullptr, 0);
  source.SourceName = name;
  source.SourceModule = module;
  source.SourceOpen = ResourceSourceOpen;
}
