// The song's arena: zero-filled aligned blocks, a hard upper bound, and
// release of everything in one go.
#include "player/player_alloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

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
  // Sum of all sizes asked for. It never falls on a release and leaves out the 8 extra bytes of
  // each block.
  size_t Bytes = 0;
  static void* Obtain(void* context, size_t bytes) {
    auto* self = static_cast<CountingBackend*>(context);
    ++self->Outstanding;
    self->Bytes += bytes;
    // Offset by 8 so the arena has to align the blocks itself.
    auto* raw = static_cast<uint8_t*>(std::malloc(bytes + 8));
    // Dirty on purpose: zeroes in a block can then only come from the arena's own clearing.
    std::memset(raw, 0xCC, bytes + 8);
    return raw + 8;
  }
  static void Release(void* context, void* block) {
    --static_cast<CountingBackend*>(context)->Outstanding;
    // Takes back the same 8 bytes that Obtain added, because free needs the pointer malloc
    // returned.
    std::free(static_cast<uint8_t*>(block) - 8);
  }
};

TEST(PlayerAlloc, BlocksAreZeroFilledAlignedAndDistinct) {
  CountingBackend counter;
  // The backend keeps a pointer to the counter, so the counter has to outlive the arena.
  const ArenaBackend backend{CountingBackend::Obtain, CountingBackend::Release, &counter};
  PlayerArena heap{};
  ASSERT_TRUE(PlayerHeapCreate(heap, 64 << 20, &backend));
  std::vector<uint8_t*> blocks;
  // Small records and blocks larger than a chunk, interleaved.
  for (size_t bytes : {size_t{1}, size_t{40}, size_t{3} << 20, size_t{5}, size_t{100000}, size_t{0}, size_t{17}}) {
    auto* block = static_cast<uint8_t*>(PlayerAlloc(heap, bytes));
    // This holds for the request of 0 bytes too: it gets a block, not null.
    ASSERT_NE(block, nullptr) << bytes;
    EXPECT_TRUE(Aligned(block)) << bytes;
    EXPECT_TRUE(AllZero(block, bytes)) << bytes;
    // Filled only after its own zero check; a later block that overlapped it would then fail
    // AllZero.
    std::memset(block, 0x5A, bytes);  // later blocks must not overlap this one
    blocks.push_back(block);
  }
  EXPECT_GT(counter.Outstanding, 0);
  PlayerHeapDestroy(heap);
  EXPECT_EQ(counter.Outstanding, 0);
  EXPECT_FALSE(PlayerHeapExists(heap));
}

TEST(PlayerAlloc, StopsAtItsLimit) {
  CountingBackend counter;
  const ArenaBackend backend{CountingBackend::Obtain, CountingBackend::Release, &counter};
  PlayerArena heap{};
  const size_t limit = 4 << 20;
  ASSERT_TRUE(PlayerHeapCreate(heap, limit, &backend));
  EXPECT_EQ(PlayerAlloc(heap, limit + 1), nullptr);
  // Rounding this size up or adding a header to it would wrap round to a small number, which must
  // not pass the limit check.
  EXPECT_EQ(PlayerAlloc(heap, SIZE_MAX), nullptr);
  size_t granted = 0;
  while (PlayerAlloc(heap, 1000) != nullptr) granted += 1000;
  // The limit applies to what the arena takes from the backend, its own overhead included, not
  // just to the bytes it hands out.
  EXPECT_LE(counter.Bytes, limit);
  EXPECT_GT(granted, limit - (limit / 8));  // the bound is used, not wasted
  PlayerHeapDestroy(heap);
  EXPECT_EQ(counter.Outstanding, 0);
}

TEST(PlayerAlloc, RegionArenaHandsOutOnlyItsRegion) {
  // The 3 extra bytes let the region start at an odd address, so the arena must align within it
  // and still stay inside its 4096 bytes.
  std::vector<uint8_t> region(4096 + 3, 0xEE);
  PlayerArena heap{};
  ASSERT_TRUE(PlayerHeapCreateOnRegion(heap, region.data() + 3, 4096));
  auto* first = static_cast<uint8_t*>(PlayerAlloc(heap, 1000));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(Aligned(first));
  EXPECT_TRUE(AllZero(first, 1000));
  EXPECT_EQ(PlayerAlloc(heap, 4096), nullptr);
  // The first block's 1000 bytes rounded up to a multiple of 16.
  size_t used = 1008;
  while (uint8_t* block = static_cast<uint8_t*>(PlayerAlloc(heap, 16))) {
    EXPECT_GE(block, region.data() + 3);
    EXPECT_LE(block + 16, region.data() + 3 + 4096);
    used += 16;
  }
  EXPECT_LE(used, size_t{4096});
  PlayerHeapDestroy(heap);
}

TEST(PlayerAlloc, NoArenaNoMemory) {
  // A zeroed PlayerArena counts as no arena; allocation from it returns null.
  PlayerArena heap{};
  EXPECT_FALSE(PlayerHeapExists(heap));
  EXPECT_EQ(PlayerAlloc(heap, 8), nullptr);
  // A limit of 0 is refused and leaves the arena as it was, still without memory.
  EXPECT_FALSE(PlayerHeapCreate(heap, 0));
  EXPECT_EQ(PlayerAlloc(heap, 8), nullptr);
  PlayerHeapDestroy(heap);  // harmless
  // With neither limit nor backend given, the default limit applies.
  ASSERT_TRUE(PlayerHeapCreate(heap));
  EXPECT_EQ(heap.Limit, kPlayerHeapLimit);
  EXPECT_NE(PlayerAlloc(heap, 8), nullptr);
  PlayerHeapDestroy(heap);
  // Destroying returns the arena to its empty state, so a late request gets null and not released
  // memory.
  EXPECT_EQ(PlayerAlloc(heap, 8), nullptr);
}

}  // namespace
