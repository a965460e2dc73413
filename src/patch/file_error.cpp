#include "patch/file_error.h"

[[gnu::noinline]] void RaiseFileError(int code) {
  throw FileError(code, __builtin_extract_return_addr(__builtin_return_address(0)));
}
