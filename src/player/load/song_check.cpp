#include "player/load/song_check.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "player/control/loaded_song.h"
#include "player/load/load_refusal.h"

namespace {

// What every XM module begins with; the player does not look, so a file
// that lacks it loads as whatever its bytes happen to say.
constexpr char kXmId[] = "Extended Module: ";

}  // namespace

SongCheck CheckSong(std::span<const std::uint8_t> module) {
  SongCheck check;
  if (module.empty()) {
    check.refusal = "the file is empty, and the program plays nothing of it";
    return check;
  }
  // The program hands the player the length as a 32-bit number.
  if (module.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    check.refusal = "the file is larger than the program can play (2 GB)";
    return check;
  }
  const std::size_t idLength = sizeof kXmId - 1;
  check.beginsAsXm = module.size() >= idLength && std::equal(kXmId, kXmId + idLength, module.begin());
  LoadedSong song;
  if (!song.Load(module.data(), static_cast<std::int32_t>(module.size()))) {
    check.refusal = check.beginsAsXm ? LoadRefusalText(song.Refusal())
                                     : "it does not begin with \"Extended Module: \" as XM modules do";
    check.notAnXmModule = !check.beginsAsXm;
    return check;
  }
  if (!check.beginsAsXm) {
    check.warnings.push_back("it does not begin with \"Extended Module: \" as XM modules do; the player loads it "
                             "all the same and plays what its bytes say");
  }
  check.title = song.Title();
  check.channels = song.Channels();
  return check;
}

std::string MusicRefusalText(const std::string& moduleName, const SongCheck& check) {
  if (check.notAnXmModule) return moduleName + " is not an XM module: " + *check.refusal;
  return moduleName + ": the program would not play it: " + *check.refusal;
}
