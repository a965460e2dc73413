#pragma once
// How many of the bytes a patch's records write are written again by later
// records: what a layered patch writes twice, and what an applier that
// cannot take overlapping records would get wrong.

#include <cstdint>
#include <span>

#include "patch/record_walk.h"

// The records in payload order.
std::uint64_t OverwrittenBytes(std::span<const IpsRecord> records);
