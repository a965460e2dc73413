#pragma once
// What both searches over two layers start from: the two files and which
// of their bytes must be written, the format's limits, and where base runs
// may pay.

#include <algorithm>
#include <cstdint>

#include "diff/base_run_places.h"
#include "diff/ips_limits.h"
#include "patch/byte_view.h"

class LayerSearchInputs {
 protected:
  // passes: whether the search passes stretches in one step where it may
  // (always, but in the tests that hold this against going byte by byte).
  LayerSearchInputs(ByteSpan original, ByteSpan modified, const IpsLimits& limits, const BaseRunPlaces& places,
                    bool passes)
      : original_(original.data()),
        modified_(modified.data()),
        originalSpan_(original),
        modifiedSpan_(modified),
        common_(static_cast<std::int64_t>(std::min(original.size(), modified.size()))),
        size_(static_cast<std::int64_t>(modified.size())),
        grows_(modified.size() > original.size()),
        limits_(limits),
        lastAllowed_(limits.lastStart == limits.forbiddenStart ? limits.lastStart - 1 : limits.lastStart),
        places_(places),
        passes_(passes) {}

  // Whether the byte at at must be written, as ChangeScan finds them.
  bool Must(std::int64_t at) const {
    return at < common_ ? original_[at] != modified_[at] : modified_[at] != 0 || (grows_ && at == size_ - 1);
  }
  // Whether a base run of value from at may reach past the last start and
  // pay there: only for the value of the last byte to write, lateValue,
  // when that lies past the last start (see BaseRunPlaces).
  bool PaysPastLastStart(std::uint8_t value, std::int64_t at, int lateValue) const {
    return value == lateValue && at + limits_.maxLength + 2 > limits_.lastStart;
  }

  const std::uint8_t* original_;
  const std::uint8_t* modified_;
  ByteSpan originalSpan_;
  ByteSpan modifiedSpan_;
  std::int64_t common_;
  std::int64_t size_;
  bool grows_;
  IpsLimits limits_;
  std::int64_t lastAllowed_;  // the last offset a record may start at
  const BaseRunPlaces& places_;
  bool passes_;
};
