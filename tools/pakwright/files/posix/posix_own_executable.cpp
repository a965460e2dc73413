/*
 * Reads the /proc/self/exe link, which Linux points at the running executable; errors give
 * nullopt.
 */
#include "files/own_executable.h"

#include <system_error>

std::optional<std::filesystem::path> OwnExecutablePath() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return self;
}
