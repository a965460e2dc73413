#pragma once
// The harnesses' own checks: a check that fails is a finding like any
// sanitizer's, so it aborts, which libFuzzer reports and keeps the input
// of, after a line saying what differs.

#include <cstdio>
#include <cstdlib>

inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::abort();
}
