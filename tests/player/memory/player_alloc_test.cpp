// The song's arena: zero-filled aligned blocks, a hard upper bound, and
// release of everything in one go.
#include "player/memory/player_alloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A size of 0 passes without reading anything, so an empty block is tested only for being non-null
// and aligned.
bool AllZero(const void* block, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(block);
  for (size_t i = 0; i < bytes; ++i)
    if (p[i] != 0) return false;
  return true;
}

bool Aligned(const void* block) { return reinterpret_cast<uintptr_t>(block) % kPlayerAllocAlign == 0; }

// A backend that hands out dirty memory and counts what is outstanding.
struct CountingBackend {
  int Outstanding = 0;
  // This is a running total of the sizes asked for. Release does not lower it, and the 8 extra
  // bytes added below are not counted.
  size_t Bytes = 0;
  // The functions are static so that they fit plain function pointers; the counter they work on
  // comes back through the context argument.
  static void* Obtain(void* context, size_t bytes) {
    auto* self = static_cast<CountingBackend*>(context);
    ++self->Outstanding;
    self->Bytes += bytes;
    // Offset by 8 so the arena has to align the blocks itself.
    auto* raw = static_cast<uint8_t*>(std::malloc(bytes + 8));
    std::memset(raw, 0xCC, bytes + 8);
    return raw + 8;
  }
  static void Release(void* context, void* block) {
    --static_cast<CountingBackend*>(context)->Outstanding;
    // The pointer has to go back by the 8 bytes added in Obtain, because free accepts only the
    // address malloc returned.
    std::free(static_cast<uint8_t*>(block) - 8);
  }
};

TEST(PlayerAlloc, BlocksAreZeroFilledAlignedAndDistinct) {
  CountingBackend counter;
  const ArenaBackend backend{CountingBackend::Obtain, CountingBackend::Release, &counter};
  SongArena arena{};
  ASSERT_TRUE(CreateSongArena(arena, 64 << 20, &backend));
  std::vector<uint8_t*> blocks;
  // Small records and blocks larger than a chunk, interleaved.
  for (size_t bytes : {size_t{1}, size_t{40}, size_t{3} << 20, size_t{5}, size_t{100000}, size_t{0}, size_t{17}}) {
    auto* block = static_cast<uint8_t*>(PlayerAlloc(arena, bytes));
    ASSERT_NE(block, nullptr) << bytes;
    EXPECT_TRUE(Aligned(block)) << bytes;
    // This check catches two faults: memory left at the backend's 0xCC, and a block that overlaps
    // an earlier one, which by now is filled with 0x5A.
    EXPECT_TRUE(AllZero(block, bytes)) << bytes;
    std::memset(block, 0x5A, bytes);  // later blocks must not overlap this one
    blocks.push_back(block);
  }
  EXPECT_GT(counter.Outstanding, 0);
  DestroySongArena(arena);
  EXPECT_EQ(counter.Outstanding, 0);
  EXPECT_FALSE(SongArenaExists(arena));
}

TEST(PlayerAlloc, StopsAtItsLimit) {
  CountingBackend counter;
  const ArenaBackend backend{CountingBackend::Obtain, CountingBackend::Release, &counter};
  SongArena arena{};
  const size_t limit = 4 << 20;
  ASSERT_TRUE(CreateSongArena(arena, limit, &backend));
  // One byte over the limit is refused although the arena is still empty, and the refusal must not
  // spoil it for the small requests that follow.
  EXPECT_EQ(PlayerAlloc(arena, limit + 1), nullptr);
  // Rounding the largest size up, or adding anything to it, would wrap to a small number and look
  // as if it fitted.
  EXPECT_EQ(PlayerAlloc(arena, SIZE_MAX), nullptr);
  size_t granted = 0;
  while (PlayerAlloc(arena, 1000) != nullptr) granted += 1000;
  // The limit is checked against what the arena took from the backend, so its own overhead counts
  // towards the limit too.
  EXPECT_LE(counter.Bytes, limit);
  // With 4194304 bytes allowed, more than 3670016 must reach the caller, which takes at least 3671
  // blocks of 1000.
  EXPECT_GT(granted, limit - (limit / 8));  // the bound is used, not wasted
  DestroySongArena(arena);
  EXPECT_EQ(counter.Outstanding, 0);
}

TEST(PlayerAlloc, RegionArenaHandsOutOnlyItsRegion) {
  // The 3 spare bytes let the region start at an odd offset, so the arena has to align the first
  // block itself and still end within the 4096 bytes it was given.
  std::vector<uint8_t> region(4096 + 3, 0xEE);
  SongArena arena{};
  ASSERT_TRUE(CreateSongArenaOnRegion(arena, region.data() + 3, 4096));
  auto* first = static_cast<uint8_t*>(PlayerAlloc(arena, 1000));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(Aligned(first));
  EXPECT_TRUE(AllZero(first, 1000));
  EXPECT_EQ(PlayerAlloc(arena, 4096), nullptr);
  // The first block is counted as 1000 rounded up to a multiple of 16. That leaves room for at
  // most 193 blocks of 16, since 1008 + 193 * 16 = 4096.
  size_t used = 1008;
  while (uint8_t* block = static_cast<uint8_t*>(PlayerAlloc(arena, 16))) {
    EXPECT_GE(block, region.data() + 3);
    EXPECT_LE(block + 16, region.data() + 3 + 4096);
    used += 16;
  }
  EXPECT_LE(used, size_t{4096});
  DestroySongArena(arena);
}

TEST(PlayerAlloc, NoArenaNoMemory) {
  // A zero-initialised arena is the valid "none" state: allocating from it gives null and
  // destroying it does nothing.
  SongArena arena{};
  EXPECT_FALSE(SongArenaExists(arena));
  EXPECT_EQ(PlayerAlloc(arena, 8), nullptr);
  // A limit of 0 is refused and leaves the arena in that same state, so a later create on it can
  // still succeed.
  EXPECT_FALSE(CreateSongArena(arena, 0));
  EXPECT_EQ(PlayerAlloc(arena, 8), nullptr);
  DestroySongArena(arena);  // harmless
  ASSERT_TRUE(CreateSongArena(arena));
  EXPECT_EQ(arena.Limit, kSongArenaLimit);
  EXPECT_NE(PlayerAlloc(arena, 8), nullptr);
  DestroySongArena(arena);
  // Destroying returns the arena to the state it began in, so a late request gets null and not
  // memory that was released.
  EXPECT_EQ(PlayerAlloc(arena, 8), nullptr);
}

}  // namespace
