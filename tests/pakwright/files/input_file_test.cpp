// Input files read whole, and the side files looked for beside a program.

#include "files/input_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "refusal_of.h"
#include "tool_folder.h"

namespace {

using InputFileTest = ToolFolder;

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

TEST_F(InputFileTest, ReadIfThereTakesAFileAndNotAFolderOfThatName) {
  std::filesystem::create_directories(folder_ / "fix.xm");
  Write("fix.txt", "Read me");
  Write("empty.txt", "");
  EXPECT_EQ(ReadIfThere(At("fix.txt")), Of("Read me"));
  EXPECT_EQ(ReadIfThere(At("empty.txt")), Bytes());
  EXPECT_EQ(ReadIfThere(At("fix.xm")), std::nullopt);
  EXPECT_EQ(ReadIfThere(At("other.xm")), std::nullopt);
  EXPECT_TRUE(IsFileThere(At("fix.txt")));
  EXPECT_FALSE(IsFileThere(At("fix.xm")));
  EXPECT_FALSE(IsFileThere(At("other.xm")));
}

TEST_F(InputFileTest, ReadWholeFileRefusesWithTheSystemsReason) {
  Write("game.bin", "bytes");
  EXPECT_EQ(ReadWholeFile(At("game.bin")), Of("bytes"));
  EXPECT_EQ(RefusalOf([&] { ReadWholeFile(At("missing.bin")); }),
            "cannot read " + At("missing.bin") + ": No such file or directory");
  EXPECT_EQ(RefusalOf([&] { ReadWholeFile(folder_.string()); }), "cannot read " + folder_.string() + ": Is a directory");
}
