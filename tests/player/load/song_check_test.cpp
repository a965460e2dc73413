// The music pakwright puts beside a patch program, and the page plays:
// loaded by the player's own loader, so a module the program would not
// play is turned down with the reason, and everything the program plays
// passes.

#include "player/load/song_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "demo_tune.h"
#include "xm_fixtures.h"
#include "xm_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(const std::vector<std::uint8_t>& bytes) { return Bytes(bytes.begin(), bytes.end()); }

}  // namespace

TEST(CheckSong, TheDemoTunePasses) {
  const SongCheck check = CheckSong(Of(DemoTuneBytes()));
  // The message is evaluated only when the expectation fails, which is exactly when refusal holds
  // a value, so dereferencing it here is valid.
  EXPECT_FALSE(check.refusal) << *check.refusal;
  EXPECT_TRUE(check.warnings.empty());
  EXPECT_EQ(check.title, "form demo tune");
  EXPECT_EQ(check.channels, 6u);
}

// The wording is compared in full, so a change to a refusal text in the checker has to be made
// here as well.
TEST(CheckSong, WhatTheLoaderTurnsDownIsRefusedNamingWhy) {
  xmwriter::Module tooManySamples = BasicModule();
  // The copy becomes the second instrument and gets 17 samples, one over the limit. Messages count
  // instruments from 1, so index 1 is reported as instrument 2.
  tooManySamples.Instruments.push_back(tooManySamples.Instruments[0]);
  tooManySamples.Instruments[1].Samples.assign(17, xmwriter::Sample::Pcm8({1, 2}));
  xmwriter::Module noChannels = BasicModule();
  noChannels.Channels = 0;
  const struct {
    const char* name;
    Bytes module;
    const char* says;
  } cases[] = {
      {"an empty file", {}, "the file is empty, and the program plays nothing of it"},
      {"17 samples", Of(xmwriter::WriteXm(tooManySamples)), "instrument 2 has 17 samples; the player takes at most 16"},
      {"no channels", Of(xmwriter::WriteXm(noChannels)), "the module has 0 channels; the player takes 1 to 64"},
      {"a text", Bytes(400, 'x'), "it does not begin with \"Extended Module: \" as XM modules do"},
  };
  for (const auto& c : cases) {
    const SongCheck check = CheckSong(c.module);
    // This has to be an ASSERT_ because the next line dereferences refusal. A case that is not
    // refused therefore ends the test, and the cases after it do not run.
    ASSERT_TRUE(check.refusal) << c.name;
    EXPECT_EQ(*check.refusal, c.says) << c.name;
  }
}

TEST(CheckSong, AModuleWithoutTheXmIdLoadsWithAWarning) {
  Bytes module = Of(xmwriter::WriteXm(BasicModule()));
  // The untouched module must give no warnings first; otherwise the single warning counted below
  // could not be put down to the changed byte.
  ASSERT_TRUE(CheckSong(module).warnings.empty());
  // One wrong letter breaks the id while the rest stays a valid module, so it still loads. The
  // text of 400 x's above has the same mismatch but is refused, because nothing in it can be
  // loaded.
  module[0] = 'e';
  const SongCheck check = CheckSong(module);
  EXPECT_FALSE(check.refusal);
  ASSERT_EQ(check.warnings.size(), 1u);
  EXPECT_NE(check.warnings[0].find("does not begin with \"Extended Module: \""), std::string::npos);
}

TEST(CheckSong, SharedSongsPassOrAreRefusedAsTheProgramPlaysThem) {
  const auto songs = SharedXmFolder("songs");
  // The shared songs may be absent on a machine; the test is then reported as skipped, not as
  // passed.
  if (songs.empty()) GTEST_SKIP() << "no shared songs";
  // An instrument with 23 samples: the program plays none of it.
  const SongCheck grass = CheckSong(Of(ReadModuleFile(songs / "grass_near_the_house.xm")));
  ASSERT_TRUE(grass.refusal);
  // Only part of the text is searched for, which leaves open which instrument is the one with too
  // many samples.
  EXPECT_NE(grass.refusal->find("has 23 samples; the player takes at most 16"), std::string::npos) << *grass.refusal;
  for (const char* name : {"JUHO_-_Ihana_paiva.xm", "dontyou.xm", "rhino_sting.xm", "xyce-dans_la_rue.xm"}) {
    const SongCheck check = CheckSong(Of(ReadModuleFile(songs / name)));
    // A refusal fails the test for that song only, and the loop goes on, so one run reports each
    // song that is turned down.
    EXPECT_FALSE(check.refusal) << name << ": " << check.refusal.value_or("");
    EXPECT_TRUE(check.warnings.empty()) << name;
  }
}
