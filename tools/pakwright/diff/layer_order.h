#pragma once
// A layout over two layers as the patch holds it, and what it weighs.

#include <vector>

#include "diff/layer_weight.h"
#include "diff/optimal_records.h"

// Appends the base runs and the top records, each given in file order, in
// patch order: by start, but each base run before the first top record
// over it, and a base run before a top record at the same place.
void AppendInPatchOrder(const std::vector<DiffRecord>& base, const std::vector<DiffRecord>& top,
                        std::vector<DiffRecord>& records);

// The weight of the layout: every record's size and count, and the bytes
// top records write over base runs.
LayerWeight WeightOfLayers(const std::vector<DiffRecord>& base, const std::vector<DiffRecord>& top);
