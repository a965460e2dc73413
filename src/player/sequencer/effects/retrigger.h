#pragma once
// The volume operations of the multi retrigger, indexed by RetrigVolumeOp.

#include <array>
#include <cstdint>

using RetrigVolumeOperation = int32_t (*)(int32_t volume);

// Op 0 leaves the volume alone and is not even passed on to the voice; the
// caller tests for it.
extern const std::array<RetrigVolumeOperation, 16> RetrigVolumeTable;
