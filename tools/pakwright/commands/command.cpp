#include "command.h"

#include <cstdio>

void PrintWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) std::fprintf(stderr, "pakwright: warning: %s\n", warning.c_str());
}
