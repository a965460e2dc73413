#include "player/sequencer/effects/retrigger.h"

namespace {

template <int32_t Delta>
int32_t Add(int32_t volume) {
  return volume + Delta;
}

// Truncates toward zero for a negative volume.
int32_t TwoThirds(int32_t volume) { return 2 * volume / 3; }

// These two round toward minus infinity for a negative volume.
int32_t Half(int32_t volume) { return volume >> 1; }
int32_t ThreeHalves(int32_t volume) { return (3 * volume) >> 1; }

int32_t Double(int32_t volume) { return 2 * volume; }

}  // namespace

const std::array<RetrigVolumeOperation, 16> RetrigVolumeTable = {
    Add<0>,  Add<-1>, Add<-2>, Add<-4>, Add<-8>,  Add<-16>, TwoThirds,   Half,
    Add<0>,  Add<1>,  Add<2>,  Add<4>,  Add<8>,   Add<16>,  ThreeHalves, Double,
};
