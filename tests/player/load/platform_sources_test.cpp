// The file and resource sources: how they are opened, read and closed, and
// how PlaySong uses them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "control/control_fixture.h"
#include "player/control/player_entries.h"
#include "player/load/platform_sources.h"
#include "player/load/song_source.h"

namespace {

using SourcesTest = PlayerControlTest;

TEST_F(SourcesTest, FileSourceReadsSeeksAndLeavesTheRestOfAShortRead) {
  sim.files["ten.bin"] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  SongSource source{};
  UseFileSource(source, "ten.bin");
  ASSERT_EQ(source.SourceOpen(source), 1);
  ASSERT_EQ(sim.open_files.size(), 1u);
  std::array<std::uint8_t, 4> out{};
  SourceRead(source, out.data(), 4);
  EXPECT_EQ(out, (std::array<std::uint8_t, 4>{0, 1, 2, 3}));
  // The first read left the position at 4, so skipping 2 makes the next read deliver 6 and 7. Only
  // two bytes are asked for, and the last two in the array stay 2 and 3 from before.
  SourceSeek(source, 2, kSeekFromCurrent);
  SourceRead(source, out.data(), 2);
  EXPECT_EQ(out, (std::array<std::uint8_t, 4>{6, 7, 2, 3}));
  SourceSeek(source, 8, kSeekFromStart);
  // The marker value shows which bytes the short read leaves alone: from position 8 only two bytes
  // remain, so the last two must still be 0xAA.
  out.fill(0xAA);
  SourceRead(source, out.data(), 4);
  EXPECT_EQ(out, (std::array<std::uint8_t, 4>{8, 9, 0xAA, 0xAA}));
  source.SourceClose(source);
  EXPECT_TRUE(sim.open_files.empty());
}

// A failed open reports 0 and must leave no handle behind, since the caller has nothing to close.
TEST_F(SourcesTest, FileSourceOfAMissingFileDoesNotOpen) {
  SongSource source{};
  UseFileSource(source, "absent.xm");
  EXPECT_EQ(source.SourceOpen(source), 0);
  EXPECT_TRUE(sim.open_files.empty());
}

TEST_F(SourcesTest, ResourceIsFoundByIdOrNameInTheGivenModule) {
  struct Case {
    const char* name;
    const void* resource;
    std::uintptr_t module;
    bool found;
  };
  sim.resource_module = 0x10000000;
  sim.resources_by_id[101] = {1, 2, 3};
  sim.resources_by_name["TUNE"] = {1, 2, 3};
  // The resource pointer has two meanings: a small integer cast to a pointer is an id, anything
  // else points to a name. The last case asks for an existing name in a module other than the
  // simulated one and must miss.
  const Case cases[] = {
      {"integer id", reinterpret_cast<const void*>(std::uintptr_t{101}), 0x10000000, true},
      {"name", "TUNE", 0x10000000, true},
      {"other id", reinterpret_cast<const void*>(std::uintptr_t{102}), 0x10000000, false},
      {"other name", "TUNES", 0x10000000, false},
      {"other module", "TUNE", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SongSource source{};
    UseResourceSource(source, c.resource, c.module);
    EXPECT_EQ(source.SourceOpen(source), c.found ? 1 : 0);
    if (!c.found) continue;
    // Once found it reads like memory: past the end nothing arrives.
    EXPECT_EQ(source.SourceLength, 3);
    EXPECT_EQ(source.SourcePos, 0);
    std::array<std::uint8_t, 5> out{9, 9, 9, 9, 9};
    SourceRead(source, out.data(), 5);
    EXPECT_EQ(out, (std::array<std::uint8_t, 5>{1, 2, 3, 9, 9}));
    SourceSeek(source, 4, kSeekFromStart);  // beyond the end: ignored
    // The 5-byte read advanced by its full count although only 3 bytes exist, so the position was
    // 5 before the seek. A seek that took effect would have left 4.
    EXPECT_EQ(source.SourcePos, 5);
    source.SourceClose(source);
  }
}

TEST_F(SourcesTest, PlaysFromAFileAndClosesItBeforeTheMusicStarts) {
  const auto module = NoteEveryRowSong(64, "From a file");
  sim.files["tune.xm"] = module;
  ASSERT_EQ(PlaySong(*player, "tune.xm", 0, PLAY_FILE), 1);
  // The whole event list is compared, so the order is fixed: the file is opened once the device
  // and heap exist, and closed before the ring is prepared. The playing thread therefore starts
  // with the module already loaded.
  EXPECT_EQ(sim.events, (std::vector<std::string>{"open device", "create heap", "open file tune.xm",
                                                  "close file", "prepare ring", "start device",
                                                  "start thread", "time critical"}));
  EXPECT_TRUE(sim.open_files.empty());
  EXPECT_STREQ(GetSongTitle(*player), "From a file");
  // Slot 5 is the sixth block, so six reference blocks are rendered and the last one is compared.
  EXPECT_EQ(RingSlot(*player, 5), ReferenceBlocks(module, 6)[5]);
}

TEST_F(SourcesTest, PlaysFromAResourceByIdWithFlagsZeroOrFour) {
  const auto module = NoteEveryRowSong(64, "From a resource");
  sim.resources_by_id[7] = module;
  // Nothing stops the song between the two passes, so the second PlaySong call also has to start
  // cleanly over one that is already playing.
  for (std::uint32_t flags : {0u, 4u}) {
    ASSERT_EQ(PlaySong(*player, reinterpret_cast<const void*>(std::uintptr_t{7}), 0, flags), 1);
    EXPECT_STREQ(GetSongTitle(*player), "From a resource");
    EXPECT_EQ(RingSlot(*player, 15), ReferenceBlocks(module, 16)[15]);
  }
}

TEST_F(SourcesTest, TruncatedFileIsLeftToTheLoader) {
  // A module cut short inside its header delivers nothing past the end; the
  // loader rejects it and the file is still closed.
  auto module = NoteEveryRowSong(64);
  module.resize(60);
  sim.files["cut.xm"] = module;
  EXPECT_EQ(PlaySong(*player, "cut.xm", 0, PLAY_FILE), 0);
  // Loading starts after the device is opened and the heap created, as the event order in the file
  // test shows, so a rejected module has to undo both as well as close the file.
  ExpectFullyStopped();
}

}  // namespace
