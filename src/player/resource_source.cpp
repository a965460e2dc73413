#include "player/resource_source.h"

#include "player/memory_source.h"
#include "player/player_platform.h"
#include "player/song_source.h"

namespace {

// Until it is opened the source holds the resource's name in SourceData and
// its module in SourceFile; once found, the resource's bytes and length
// replace them and reading works as for a memory block.
int ResourceSourceOpen(SongSource& source) {
  const void* data = nullptr;
  std::int32_t length = 0;
  if (!ActivePlayerPlatform().FindSongResource(
          source.SourceData, reinterpret_cast<std::uintptr_t>(source.SourceFile), &data,
          &length)) {
    return 0;
  }
  source.SourceData = static_cast<const std::uint8_t*>(data);
  source.SourceLength = length;
  source.SourcePos = 0;
  source.SourceFile = nullptr;
  return 1;
}

}  // namespace

void UseResourceSource(SongSource& source, const void* name, std::uintptr_t module) {
  UseMemorySource(source, name, 0);
  source.SourceFile = reinterpret_cast<void*>(module);
  source.SourceOpen = ResourceSourceOpen;
}
