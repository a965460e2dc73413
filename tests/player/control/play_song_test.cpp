// PlaySong and StopSong: the order of their steps, every way a start can
// fail (each leaving the player fully stopped and returning 0), the null
// source, a second song replacing the first, and what survives a stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "control_fixture.h"
#include "player/control/player_entries.h"

namespace {

using Events = std::vector<std::string>;

using PlaySongTest = PlayerControlTest;

// The memory source leaves no event, so loading shows only as "create heap". The blocks are
// compared with a rendering on a separate player, which checks the sound as well as the order of
// calls.
TEST_F(PlaySongTest, StartsInOrderAndStopsInOrder) {
  const auto module = NoteEveryRowSong(64, "Little tune");
  ASSERT_EQ(Play(module), 1);
  // The song is loaded and its first 16 blocks mixed before the device
  // starts; the thread comes last and is raised at once.
  EXPECT_EQ(sim.events, (Events{"open device", "create heap", "prepare ring", "start device",
                                "start thread", "time critical"}));
  EXPECT_EQ(sim.ring, player->OutputRing);
  // The ring is 16 blocks of 4096 bytes: 16 x 4096 = 65536.
  EXPECT_EQ(sim.ring_bytes, 65536u);
  // The pre-fill writes slots 0 to 15 and the index wraps, so 0 here means a full ring and not an
  // untouched one.
  EXPECT_EQ(player->WriteBlock, 0u);
  EXPECT_EQ(player->StopRequest, 0u);
  EXPECT_STREQ(GetSongTitle(*player), "Little tune");
  const auto expected = ReferenceBlocks(module, 16);
  for (std::uint32_t slot = 0; slot < 16; ++slot) EXPECT_EQ(RingSlot(*player, slot), expected[slot]);

  sim.events.clear();
  StopSong(*player);
  // The thread has to end first, because it fills blocks from the song in the heap and follows the
  // position of the device. Closing either one earlier would pull it away from a running fill.
  EXPECT_EQ(sim.events, (Events{"wait thread", "close thread", "close device", "destroy heap"}));
  ExpectFullyStopped();
  // The stop request stays set until the next PlaySong clears it.
  EXPECT_NE(player->StopRequest, 0u);
}

// Separates what belongs to the song, which a stop clears, from the settings, which outlive it.
// The song starts paused and is resumed, so that the pause flag checked at the end comes from
// PauseSong and not from the start flags.
TEST_F(PlaySongTest, StopClearsTitleLevelsAndTimeButKeepsVolumeAndFlags) {
  SetSongVolume(*player, 48);
  ASSERT_EQ(Play(NoteEveryRowSong(64, "Title"), PLAY_MEMORY | PLAY_NOLOOP | PLAY_PAUSED), 1);
  ResumeSong(*player);
  // Enough blocks that every level entry has been written.
  Advance(15);
  // Advance takes at most 15 blocks, so a longer run needs several calls.
  Advance(15);
  // Time and levels must be nonzero before the stop, or the zero checks below would pass even if
  // nothing were cleared.
  ASSERT_NE(GetSongTime(*player), 0u);
  ASSERT_NE(GetSongLevels(*player), 0u);
  // "Title" fills indices 0 to 4, so the x bytes begin on its terminator at index 5. That byte
  // surviving the stop shows that the clearing ends before it.
  std::memset(player->SongTitle + 5, 'x', 10);  // what lies behind the cleared bytes stays
  PauseSong(*player);

  StopSong(*player);
  EXPECT_STREQ(GetSongTitle(*player), "");
  EXPECT_EQ(player->SongTitle[5], 'x');
  EXPECT_EQ(GetSongLevels(*player), 0u);
  EXPECT_EQ(GetSongTime(*player), 0u);
  EXPECT_EQ(player->LevelIndex, 0u);
  // GetSongLevels and GetSongTime read just the entry at LevelIndex, so the whole ring is checked
  // for values left in other entries.
  for (const BlockLevel& entry : player->LevelRing) {
    EXPECT_EQ(entry.Level, 0u);
    EXPECT_EQ(entry.TimeMs, 0u);
  }
  EXPECT_EQ(player->VolumeDivisor, 32);
  EXPECT_EQ(player->NoLoop, 1);
  EXPECT_EQ(player->Paused, 1);
}

// The first stop runs on a player that never played, the second directly after a stop. Neither may
// reach the platform.
TEST_F(PlaySongTest, StopSongWhenNothingPlaysDoesNothing) {
  StopSong(*player);
  StopSong(*player);
  EXPECT_TRUE(sim.events.empty());
  ExpectFullyStopped();
}

// The length and the flag are set as for a real memory block, so the null pointer alone must
// decide. No "open device" may follow the stop.
TEST_F(PlaySongTest, NullSourceOnlyStops) {
  ASSERT_EQ(Play(NoteEveryRowSong(64)), 1);
  sim.events.clear();
  EXPECT_EQ(PlaySong(*player, nullptr, 1234, PLAY_MEMORY), 0);
  EXPECT_EQ(sim.events, (Events{"wait thread", "close thread", "close device", "destroy heap"}));
  ExpectFullyStopped();
}

TEST_F(PlaySongTest, SecondSongStopsTheFirstCompletelyBeforeItIsRead) {
  ASSERT_EQ(Play(NoteEveryRowSong(64, "First")), 1);
  Advance(5);
  sim.events.clear();
  ASSERT_EQ(Play(NoteEveryRowSong(64, "Second")), 1);
  EXPECT_EQ(sim.events, (Events{"wait thread", "close thread", "close device", "destroy heap",
                                "open device", "create heap", "prepare ring", "start device",
                                "start thread", "time critical"}));
  // Each simulated handle is new, so one kept from the first song would make these counts 2.
  EXPECT_EQ(sim.live_heaps.size(), 1u);
  EXPECT_EQ(sim.open_devices.size(), 1u);
  EXPECT_EQ(sim.live_threads.size(), 1u);
  EXPECT_STREQ(GetSongTitle(*player), "Second");
  // The new song starts from its beginning, in the first ring block.
  EXPECT_EQ(player->WriteBlock, 0u);
  EXPECT_EQ(RingSlot(*player, 0), ReferenceBlocks(NoteEveryRowSong(64, "Second"), 1)[0]);
}

// Every failure ends in the full teardown and 0, whatever was set up.
TEST_F(PlaySongTest, EveryFailureTearsDownAndReturnsZero) {
  struct Case {
    const char* name;
    std::function<void(SimulatedPlatform&)> arrange;
    std::uint32_t flags;
    std::vector<std::uint8_t> module;
    Events events;
  };
  const auto song = NoteEveryRowSong(64);
  const std::vector<std::uint8_t> garbage(400, 0xEE);
  // The teardown events name just what was acquired: without a device there is no "close device",
  // without a heap no "destroy heap". With no allocations granted the heap itself still exists and
  // has to be destroyed.
  const Case cases[] = {
      // Without a device the song is still loaded and pre-filled; the
      // failure shows only when the device should start.
      {"no device", [](SimulatedPlatform& s) { s.device_available = false; }, PLAY_MEMORY, song,
       {"open device", "create heap", "prepare ring", "start device", "destroy heap"}},
      {"device refuses to start", [](SimulatedPlatform& s) { s.start_fails = true; }, PLAY_MEMORY,
       song,
       {"open device", "create heap", "prepare ring", "start device", "close device",
        "destroy heap"}},
      {"no heap", [](SimulatedPlatform& s) { s.heap_available = false; }, PLAY_MEMORY, song,
       {"open device", "create heap", "close device"}},
      {"heap cannot grow", [](SimulatedPlatform& s) { s.allocations_granted = 0; }, PLAY_MEMORY,
       song, {"open device", "create heap", "close device", "destroy heap"}},
      {"no thread", [](SimulatedPlatform& s) { s.thread_available = false; }, PLAY_MEMORY, song,
       {"open device", "create heap", "prepare ring", "start device", "start thread",
        "close device", "destroy heap"}},
      {"module rejected", [](SimulatedPlatform&) {}, PLAY_MEMORY, garbage,
       {"open device", "create heap", "close device", "destroy heap"}},
      {"empty memory block", [](SimulatedPlatform&) {}, PLAY_MEMORY, {},
       {"open device", "create heap", "close device", "destroy heap"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The platform is rebuilt in place because the player keeps using the address registered in
    // SetUp. This resets the refusals, events and handles of the previous case.
    sim.~SimulatedPlatform();
    new (&sim) SimulatedPlatform;
    c.arrange(sim);
    // A memory block of length 0 still has an address.
    const std::uint8_t byte = 0;
    // An empty vector may return a null data(), which PlaySong takes as a plain stop, and then
    // none of the expected load events would appear.
    const void* source = c.module.empty() ? &byte : c.module.data();
    EXPECT_EQ(PlaySong(*player, source, c.module.size(), c.flags), 0);
    EXPECT_EQ(sim.events, c.events);
    ExpectFullyStopped();
    EXPECT_STREQ(GetSongTitle(*player), "");
  }
}

// The failed start destroys the heap but leaves the mixed blocks in the ring, so they can still be
// compared after the call has returned 0.
TEST_F(PlaySongTest, WithoutDeviceTheSongIsStillLoadedAndPreFilled) {
  sim.device_available = false;
  const auto module = NoteEveryRowSong(64);
  EXPECT_EQ(Play(module), 0);
  const auto expected = ReferenceBlocks(module, 16);
  for (std::uint32_t slot = 0; slot < 16; ++slot) EXPECT_EQ(RingSlot(*player, slot), expected[slot]);
  ExpectFullyStopped();
}

TEST_F(PlaySongTest, SourcesThatCannotBeOpenedTearDownAndReturnZero) {
  struct Case {
    const char* name;
    const void* source;
    // The meaning depends on the source: the byte count of a memory block, or the module that
    // holds a resource. The file case passes 0.
    std::uintptr_t second;
    std::uint32_t flags;
    const char* open_event;
  };
  sim.resource_module = 0x400000;
  // Resource 7 is the only one present, so id 8 fails because it is missing, while id 7 fails just
  // because module 0 is not 0x400000.
  sim.resources_by_id[7] = NoteEveryRowSong(8);
  const Case cases[] = {
      {"missing file", "missing.xm", 0, PLAY_FILE, "open file missing.xm"},
      {"missing resource name", "NOSUCHTUNE", 0x400000, 0, "find resource"},
      {"missing resource id", reinterpret_cast<const void*>(std::uintptr_t{8}), 0x400000, 0,
       "find resource"},
      {"resource in another module", reinterpret_cast<const void*>(std::uintptr_t{7}), 0, 0,
       "find resource"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim.events.clear();
    EXPECT_EQ(PlaySong(*player, c.source, c.second, c.flags), 0);
    // The source is opened after the device and the heap, so a source that cannot be opened must
    // release both.
    EXPECT_EQ(sim.events, (Events{"open device", "create heap", c.open_event, "close device",
                                  "destroy heap"}));
    ExpectFullyStopped();
  }
}

TEST_F(PlaySongTest, VolumeIsSetToFullOnlyWhileNeverSet) {
  struct Case {
    const char* name;
    std::function<void(PlayerState&)> before;
    std::int32_t divisor;
  };
  const Case cases[] = {
      {"never set", [](PlayerState&) {}, 16},
      {"set to 48 before the first song", [](PlayerState& p) { SetSongVolume(p, 48); }, 32},
      {"set to 0 before the first song", [](PlayerState& p) { SetSongVolume(p, 0); }, 0x7FFFFFD0},
  };
  const auto module = NoteEveryRowSong(64);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state is needed for each case, because the volume survives StopSong and would make
    // "never set" untrue.
    player = std::make_unique<PlayerState>();
    c.before(*player);
    ASSERT_EQ(Play(module), 1);
    EXPECT_EQ(player->VolumeDivisor, c.divisor);
    // The song must stop before the next round replaces the player, or the audio thread would go
    // on using a destroyed state.
    StopSong(*player);
  }
}

TEST_F(PlaySongTest, SongVolumeValues) {
  struct Case {
    std::int32_t volume;
    std::int32_t divisor;
  };
  // From 1 to 64 the divisor is 80 minus the volume: 80 - 48 = 32 and 80 - 1 = 79. Volume 0 has a
  // huge divisor of its own. Values outside 0 to 64, negative ones included, give full volume and
  // not silence.
  const Case cases[] = {{64, 16}, {48, 32}, {1, 79},  {0, 0x7FFFFFD0},
                        {65, 16}, {-1, 16}, {1000, 16}, {INT32_MIN, 16}};
  for (const Case& c : cases) {
    SetSongVolume(*player, c.volume);
    EXPECT_EQ(player->VolumeDivisor, c.divisor) << c.volume;
  }
}

// Volume is applied when a block is mixed, so the 16 blocks already in the ring keep the old one.
// Three played blocks let the thread refill slots 0 to 2 silently, while slots 3 to 15 still hold
// the loud pre-fill.
TEST_F(PlaySongTest, SilenceSetWhilePlayingIsHeardAfterTheQueuedBlocks) {
  const auto module = NoteEveryRowSong(64);
  ASSERT_EQ(Play(module), 1);
  SetSongVolume(*player, 0);
  Advance(3);
  ASSERT_EQ(player->WriteBlock, 3u);
  for (std::uint32_t slot = 0; slot < 3; ++slot) EXPECT_TRUE(IsSilent(RingSlot(*player, slot)));
  const auto expected = ReferenceBlocks(module, 16);
  for (std::uint32_t slot = 3; slot < 16; ++slot) EXPECT_EQ(RingSlot(*player, slot), expected[slot]);
}

TEST_F(PlaySongTest, FlagsChooseTheSource) {
  struct Case {
    std::uint32_t flags;
    const char* source_event;  // null: memory, which leaves no trace
  };
  const Case cases[] = {
      {PLAY_MEMORY, nullptr},
      {PLAY_MEMORY | PLAY_FILE, nullptr},  // memory wins
      {PLAY_MEMORY | 4, nullptr},
      {PLAY_FILE, "open file song.xm"},
      {PLAY_FILE | 4 | PLAY_NOLOOP, "open file song.xm"},
      {0, "find resource"},
      {4, "find resource"},  // bit 2 means nothing
      {PLAY_PAUSED | PLAY_NOLOOP, "find resource"},
  };
  const auto module = NoteEveryRowSong(64);
  sim.files["song.xm"] = module;
  // The same module is available as a file and as a resource of the same name, so either source
  // would play and the event tells which one was chosen.
  sim.resources_by_name["song.xm"] = module;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // The same text names the file and the resource; a memory source reads
    // the module bytes themselves.
    const bool memory = (c.flags & PLAY_MEMORY) != 0;
    const void* source = memory ? static_cast<const void*>(module.data()) : "song.xm";
    sim.events.clear();
    ASSERT_EQ(PlaySong(*player, source, memory ? module.size() : 0, c.flags), 1);
    const bool traced = std::find(sim.events.begin(), sim.events.end(),
                                  c.source_event ? c.source_event : "") != sim.events.end();
    EXPECT_EQ(traced, c.source_event != nullptr);
    // All cases share one player and a stop keeps both flags, so each start must set them anew:
    // the case with flags 0 follows one with PLAY_NOLOOP and still expects NoLoop to be 0.
    EXPECT_EQ(player->NoLoop, (c.flags & PLAY_NOLOOP) != 0 ? 1 : 0);
    EXPECT_EQ(player->Paused != 0, (c.flags & PLAY_PAUSED) != 0);
    StopSong(*player);
  }
}

TEST_F(PlaySongTest, MemoryBlockMayGoAsSoonAsPlaySongReturns) {
  const auto module = NoteEveryRowSong(64);
  auto copy = std::make_unique<std::vector<std::uint8_t>>(module);
  ASSERT_EQ(PlaySong(*player, copy->data(), copy->size(), PLAY_MEMORY), 1);
  // Overwriting the bytes before freeing them matters, since freed memory often keeps its old
  // content and a late read could go unnoticed.
  std::fill(copy->begin(), copy->end(), 0xCC);
  copy.reset();
  // 16 blocks of the pre-fill and 20 x 8 filled by the thread: the ring
  // holds blocks 160 to 175 of the song.
  for (int round = 0; round < 20; ++round) Advance(8);
  const auto expected = ReferenceBlocks(module, 176);
  // A shorter list would make expected[160 + slot] run past its end. Slot 0 holds block 160
  // because 160 is a multiple of 16.
  ASSERT_EQ(expected.size(), 176u);
  for (std::uint32_t slot = 0; slot < 16; ++slot) EXPECT_EQ(RingSlot(*player, slot), expected[160 + slot]) << slot;
}

TEST_F(PlaySongTest, NothingIsAllocatedOnceThePlaySongHasReturned) {
  ASSERT_EQ(Play(NoteEveryRowSong(64)), 1);
  const long after_start = sim.allocations;
  // A count above zero shows that loading goes through the counted heap, so the equality at the
  // end means something.
  EXPECT_GT(after_start, 0);
  // This plays 1500 blocks. The song has 64 rows of 5.625 blocks, 360 in all, so it loops several
  // times and restarting is covered too.
  for (int round = 0; round < 100; ++round) Advance(15);
  PauseSong(*player);
  Advance(15);
  ResumeSong(*player);
  Advance(15);
  EXPECT_EQ(sim.allocations, after_start);
}

}  // namespace
