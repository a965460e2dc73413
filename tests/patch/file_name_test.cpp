// The file name of a path, as the messages name the program and the
// target: whatever follows the last folder separator or drive colon.
#include "patch/file_name.h"

#include <gtest/gtest.h>

TEST(FileNameOf, DropsTheFolderAndTheDrive) {
  const struct {
    const char* path;
    const char* fileName;
  } cases[] = {
      {"C:\\Tools\\fix.exe", "fix.exe"},
      {"C:\\Tools\\fix", "fix"},
      {"C:\\v1.2\\my.game.fix.exe", "my.game.fix.exe"},
      {"Z:/tmp/fix.exe", "fix.exe"},
      {"D:\\Games/mixed\\game.bin", "game.bin"},
      // A drive-relative path names a file in that drive's current folder.
      {"C:fix.exe", "fix.exe"},
      {"fix.exe", "fix.exe"},
      {"C:\\Tools\\", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNameOf(c.path), c.fileName) << c.path;
}
