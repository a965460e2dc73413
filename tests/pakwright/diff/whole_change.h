#pragma once
// What a layered search of the tests solves at once: the whole change of
// two files, from the first byte to write to one past the last, with every
// place where a base run may pay noted, as the diff notes them.

#include <cstdint>
#include <vector>

#include "diff/base_run_places.h"
#include "diff/change_scan.h"
#include "diff/ips_limits.h"

struct WholeChange {
  WholeChange(const std::vector<std::uint8_t>& original, const std::vector<std::uint8_t>& modified,
              const IpsLimits& limits = {})
      : places(modified, limits) {
    ChangeScan scan(original, modified);
    for (Span span{}; scan.Next(span);) {
      places.Note(span);
      if (first < 0) first = span.start;
      end = span.end;
    }
  }

  BaseRunPlaces places;
  std::int64_t first = -1;  // none to write: -1
  std::int64_t end = 0;
};
