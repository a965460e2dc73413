#include "files/side_files.h"

#include "console/utf8_path.h"
#include "window/patch_name.h"

std::string SideFileName(const std::string& programPath, const std::string& extension) {
  // The folder as it was given, separators and all: the side file's name
  // reads as the program's did ("dist\fix.exe" gives "dist\fix.xm").
  const std::string fileName = Utf8FromPath(PathFromUtf8(programPath).filename());
  const std::string folder = programPath.substr(0, programPath.size() - fileName.size());
  return folder + PatchNameOf(fileName) + extension;
}
