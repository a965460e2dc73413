/*
 * Finds a program resource when the source is opened and from then on serves it as a block of
 * memory.
 */
#include "player/load/resource_source.h"

#include "player/load/memory_source.h"
#include "player/player_platform.h"
#include "player/load/song_source.h"

namespace {

// Once found, the resource's bytes are read as a memory block.
int ResourceSourceOpen(SongSource& source) {
  const void* data = nullptr;
  std::int32_t length = 0;
  // When nothing is found, the source keeps the null data and zero length it was set up with.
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

void UseResourceSource(SongSource& source, const void* name, std::uintptr_t module) {
  // The empty block is a placeholder that the open callback fills in; a later call would overwrite
  // the fields set below.
  UseMemorySource(source, nullptr, 0);
  source.SourceName = name;
  source.SourceModule = module;
  source.SourceOpen = ResourceSourceOpen;
}
