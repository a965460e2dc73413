#include <gtest/gtest.h>

// Replaced by the patch engine's tests.
TEST(Build, NativeTestsRun) { SUCCEED(); }
