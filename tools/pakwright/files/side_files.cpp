#include "files/side_files.h"

#include <filesystem>

#include "window/patch_name.h"

std::string SideFileName(const std::string& programPath, const std::string& extension) {
  const std::filesystem::path program(programPath);
  const std::string name = PatchNameOf(program.filename().string()) + extension;
  return program.has_parent_path() ? (program.parent_path() / name).string() : name;
}
