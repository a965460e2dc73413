// The panning effects: the panning slide and its limits.
#include <gtest/gtest.h>

#include <vector>

#include "sequencer_driver.h"

namespace {

using xmwriter::Cell;

// Each case plays a setup row, then the row under test at speed 6, and lists
// the quantity after each of its six ticks.
TEST(PanningEffects, TickByTick) {
  const TickByTickCase cases[] = {
      {"P0F at panning 10 stops at 0", 1, 0, {kC4, 1, 0, 0x08, 10}, {0, 0, 0, 0x19, 0x0F}, 1,
       Panning, {10, 0, 0, 0, 0, 0}},
      {"PF0 at panning 250 stops at 255", 1, 0, {kC4, 1, 0, 0x08, 250}, {0, 0, 0, 0x19, 0xF0}, 1,
       Panning, {250, 255, 255, 255, 255, 255}},
  };
  for (const TickByTickCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlayTickByTick(c), c.ticks);
  }
}

}  // namespace
