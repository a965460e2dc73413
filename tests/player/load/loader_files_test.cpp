// Every real and every broken module we have loads or fails cleanly, and
// what loads satisfies the model's guarantees.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "model_invariants.h"
#include "xm_fixtures.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, bool> LoadEvery(const fs::path& folder) {
  std::map<std::string, bool> results;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".xm") continue;
    LoadedSong loaded = LoadBytes(ReadModuleFile(entry.path()));
    if (loaded.Loaded()) ExpectModelInvariants(loaded.Player());
    results[entry.path().filename().string()] = loaded.Loaded();
  }
  return results;
}

TEST(LoadSongFiles, RealSongsLoad) {
  const fs::path folder = SharedXmFolder("songs");
  if (folder.empty()) GTEST_SKIP() << "no shared songs";
  const std::map<std::string, bool> results = LoadEvery(folder);
  EXPECT_FALSE(results.empty());
  for (const auto& [name, result] : results) {
    // An instrument of this song has 23 samples; the player holds 16 per
    // instrument and rejects the module.
    EXPECT_EQ(result, name != "grass_near_the_house.xm") << name;
  }
}

TEST(LoadSongFiles, BrokenModulesLoadOrFailCleanly) {
  const fs::path folder = SharedXmFolder("malformed");
  if (folder.empty()) GTEST_SKIP() << "no shared malformed modules";
  const std::map<std::string, bool> results = LoadEvery(folder);
  EXPECT_FALSE(results.empty());
}

}  // namespace
