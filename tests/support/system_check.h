#pragma once
// The few lines a check program run under Wine needs: it meets the real
// system where a unit test meets a fake, so it prints each failed
// expectation and says at its end whether all held.

#include <cstdio>
#include <string>

inline int& CheckFailures() {
  static int failures = 0;
  return failures;
}

inline void Expect(bool holds, const std::string& what) {
  if (!holds) {
    std::printf("FAILED: %s\n", what.c_str());
    ++CheckFailures();
  }
}

// The program's exit code: 0 when every expectation held.
inline int CheckResult(const char* passed) {
  std::printf("%s\n", CheckFailures() == 0 ? passed : "some checks failed");
  return CheckFailures() == 0 ? 0 : 1;
}
