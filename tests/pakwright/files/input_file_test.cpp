// Input files read whole, and the side files looked for beside a program.

#include "files/input_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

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

// Another program may cut a file short while pakwright works on it: the
// part cut off reads as zeros instead of ending pakwright, and the file is
// refused before anything made of it is written.
TEST_F(InputFileTest, AFileCutShortWhileItIsReadReadsAsZerosAndIsRefused) {
  Write("game.bin", std::string(3 * 4096, 'x'));
  const InputFile file(At("game.bin"));
  EXPECT_NO_THROW(file.RefuseIfChanged());
  std::filesystem::resize_file(folder_ / "game.bin", 10);
  EXPECT_EQ(file.Bytes().size(), 3u * 4096);
  EXPECT_EQ(file.Bytes()[5], 'x');
  EXPECT_EQ(file.Bytes()[2 * 4096 + 7], 0);
  const std::string says = "cannot read " + At("game.bin") + ": it changed while it was read";
  EXPECT_EQ(RefusalOf([&] { file.RefuseIfChanged(); }), says);
  EXPECT_EQ(RefusalOf(RefuseChangedInputs), says);
}

TEST_F(InputFileTest, AFileWrittenWhileItIsReadIsRefused) {
  Write("game.bin", "0123456789");
  Write("other.bin", "abcdefghij");
  // Its time of change well in the past, so that the write below gives
  // another on any clock.
  const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(folder_ / "game.bin", past);
  const InputFile file(At("game.bin"));
  const InputFile other(At("other.bin"));
  EXPECT_NO_THROW(RefuseChangedInputs());
  std::fstream(folder_ / "game.bin", std::ios::in | std::ios::out | std::ios::binary) << "9";
  EXPECT_EQ(RefusalOf([&] { file.RefuseIfChanged(); }),
            "cannot read " + At("game.bin") + ": it changed while it was read");
  EXPECT_NO_THROW(other.RefuseIfChanged());
}
