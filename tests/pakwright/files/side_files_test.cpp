// The names of the music and the text beside a patch program: where the
// program looks for them.

#include "files/side_files.h"

#include <gtest/gtest.h>

TEST(SideFileName, IsThePatchNameWithTheSideFilesExtension) {
  const struct {
    const char* program;
    const char* music;
  } cases[] = {
      {"fix.exe", "fix.xm"},
      {"dist/fix.exe", "dist/fix.xm"},
      {"/tmp/out/My Game Fix.exe", "/tmp/out/My Game Fix.xm"},
      {"dist/fix.v2.exe", "dist/fix.v2.xm"},  // only the last extension goes
      {"dist/fix", "dist/fix.xm"},            // a name without one stays whole
      {"dist.d/fix", "dist.d/fix.xm"},        // a folder's dot is no extension
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SideFileName(c.program, kMusicExtension), c.music) << c.program;
  }
  EXPECT_EQ(SideFileName("dist/fix.exe", kTextExtension), "dist/fix.txt");
}
