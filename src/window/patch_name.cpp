/*
 * Cuts a program path down to its bare name.
 */
#include "window/patch_name.h"

#include "patch/file_name.h"

std::string PatchNameOf(const std::string& programPath) {
  std::string name = FileNameOf(programPath);
  const auto dot = name.rfind('.');
  // "a.b.exe" becomes "a.b"; ".exe" becomes empty.
  if (dot != std::string::npos) name.erase(dot);
  return name;
}
