// PatchName is the caption and the base name of the side files, so it
// must follow the file name exactly: everything from the last "." of the
// file name on goes, and a name without "." stays whole.
#include <gtest/gtest.h>

#include "window/patch_name.h"

TEST(PatchName, DropsFolderAndExtension) {
  const struct {
    const char* path;
    const char* patchName;
  } cases[] = {
      {"C:\\Tools\\fix.exe", "fix"},
      {"C:\\Tools\\fix.bin", "fix"},
      {"C:\\Tools\\fix", "fix"},
      {"C:\\Tools\\my.game.fix.exe", "my.game.fix"},
      // A dot in a folder name is not an extension.
      {"C:\\v1.2\\fix", "fix"},
      {"Z:/tmp/fix.exe", "fix"},
      {"fix.exe", "fix"},
      {"C:\\Tools\\.exe", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PatchNameOf(c.path), c.patchName) << c.path;
}
