#include "window/music_start.h"

#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "patch/file_routines.h"
#include "player/control/play_flags.h"
#include "window/patch_name.h"

namespace {

// The player counts a module's bytes in a signed 32-bit number.
constexpr std::uint64_t kLargestModule = std::numeric_limits<std::int32_t>::max();

}  // namespace

void StartMusic(const std::string& patchName, FileRoutines& files, PlayModule play) {
  const std::string name = patchName + kMusicFileExtension;
  if (!files.FileExists(name)) return;
  const FileHandle file = files.Open(name);
  const std::uint64_t size = files.FileSize(name).value_or(0);
  // A file larger than any module the player can take, or than the memory
  // there is, cannot be played: like a module the player rejects, it gives
  // no music rather than an error.
  std::vector<std::uint8_t> buffer;
  try {
    if (size > kLargestModule) {
      files.Close(file);
      return;
    }
    buffer.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    files.Close(file);
    return;
  }
  if (!buffer.empty()) files.ReadExact(file, buffer.data(), buffer.size());
  files.Close(file);
  // An empty module reaches the player as a null address: it only stops.
  play(buffer.empty() ? nullptr : buffer.data(), buffer.size(), PLAY_MEMORY);
}
