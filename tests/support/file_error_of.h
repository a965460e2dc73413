#pragma once
// The code of the FileError an action raised: how the tests see a file
// failure end a handler or a routine. Header-only, for the checks under
// Wine as well.

#include <functional>

#include "patch/file_error.h"

// 0 when the action raised none.
inline int FileErrorOf(const std::function<void()>& act) {
  try {
    act();
  } catch (const FileError& error) {
    return error.Code();
  }
  return 0;
}
