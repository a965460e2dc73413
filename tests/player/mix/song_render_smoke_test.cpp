// Every real module of the shared collection loads or is refused cleanly,
// and a few seconds of each one that loads render without fault, with sound
// wherever the module has sample data.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <vector>

#include "player/player_state.h"
#include "xm_fixtures.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSmokeBlocks = 3 * kFrameRate / kBlockFrames;  // about 3 seconds

bool HasSampleData(const XmSong& song) {
  for (uint32_t i = 0; i < (song.InstrumentCount & 0xFFu); ++i) {
    for (const XmSample* sample : song.Instruments[i].Samples) {
      if (sample != nullptr && sample->Length > 0) return true;
    }
  }
  return false;
}

TEST(SongRenderSmoke, EverySharedSongRendersAFewSeconds) {
  const fs::path songs = SharedXmFolder("songs");
  if (songs.empty()) GTEST_SKIP() << "no shared songs folder";

  int rendered = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(songs)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    LoadedSong loaded = LoadBytes(ReadModuleFile(entry.path()));
    if (!loaded.Loaded()) {
      std::cout << "[ refused  ] " << entry.path().filename().string() << "\n";
      continue;
    }
    const PlayerState& player = loaded.Player();
    uint64_t loudness = 0;
    for (uint32_t b = 0; b < kSmokeBlocks; ++b) {
      ASSERT_NE(loaded.NextBlock(), nullptr);
      uint32_t level = player.LevelRing[player.WriteBlock].Level;
      loudness += (level >> 16) + (level & 0xFFFF);
    }
    if (HasSampleData(player.Song)) {
      EXPECT_GT(loudness, 0u) << "silent";
    }
    ++rendered;
  }
  EXPECT_GT(rendered, 0);
}

}  // namespace
