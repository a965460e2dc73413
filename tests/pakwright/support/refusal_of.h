#pragma once
// What pakwright refuses, for tests that check its messages.

#include <functional>
#include <string>

#include "refusal.h"

// The refusal's message when act refuses; empty when it goes through.
inline std::string RefusalOf(const std::function<void()>& act) {
  try {
    act();
  } catch (const Refusal& refusal) {
    return refusal.what();
  }
  return "";
}
