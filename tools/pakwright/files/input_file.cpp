/*
 * Copies files out of a short-lived mapping, or reports them absent.
 */
#include "files/input_file.h"

#include <filesystem>
#include <system_error>

#include "console/utf8_path.h"

Bytes ReadWholeFile(const std::string& path) {
  const InputFile file(path);
  Bytes bytes(file.Bytes().begin(), file.Bytes().end());
  // Only after the copy can this catch changes made during it.
  file.RefuseIfChanged();
  return bytes;
}

bool IsFileThere(const std::string& path) {
  std::error_code error;
  // With error passed, a failed lookup gives false instead of throwing.
  return std::filesystem::is_regular_file(PathFromUtf8(path), error);
}

std::optional<Bytes> ReadIfThere(const std::string& path) {
  if (!IsFileThere(path)) return std::nullopt;
  return ReadWholeFile(path);
}
