// The music start: which module file plays, how it reaches the player, and
// which files are a failure rather than silence.
#include "window/music_start.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fake_file_system.h"
#include "player/control/play_flags.h"

namespace {

// What the player was given, copied while the call lasted.
struct PlayCall {
  bool null_address = false;
  Bytes bytes;
  std::uintptr_t length = 0;
  std::uint32_t flags = 0;
};
std::vector<PlayCall> play_calls;

int RecordPlay(const void* source, std::uintptr_t length, std::uint32_t flags) {
  PlayCall call;
  call.null_address = source == nullptr;
  if (source != nullptr) {
    const auto* bytes = static_cast<const std::uint8_t*>(source);
    call.bytes.assign(bytes, bytes + length);
  }
  call.length = length;
  call.flags = flags;
  play_calls.push_back(call);
  return 0;  // the result is not looked at
}

class MusicStartTest : public ::testing::Test {
 protected:
  void SetUp() override { play_calls.clear(); }
  FakeFileSystem files;
};

using Trace = std::vector<std::string>;

TEST_F(MusicStartTest, ReadsTheWholeModuleAndPlaysItFromMemory) {
  const Bytes module = {'E', 'x', 't', 1, 2, 3, 0, 255};
  files.files["fix.xm"] = module;
  StartMusic("fix", files, RecordPlay);
  ASSERT_EQ(play_calls.size(), 1u);
  EXPECT_FALSE(play_calls[0].null_address);
  EXPECT_EQ(play_calls[0].bytes, module);
  EXPECT_EQ(play_calls[0].length, module.size());
  EXPECT_EQ(play_calls[0].flags, PLAY_MEMORY);
  // Looked up, opened, sized by name, read in one go and closed before
  // playing.
  EXPECT_EQ(files.Trace(), (Trace{"exists fix.xm", "open fix.xm", "size fix.xm", "read fix.xm 8", "close fix.xm"}));
  EXPECT_EQ(files.OpenCount(), 0);
}

TEST_F(MusicStartTest, EmptyModuleReachesThePlayerAsANullAddress) {
  files.files["fix.xm"] = {};
  StartMusic("fix", files, RecordPlay);
  ASSERT_EQ(play_calls.size(), 1u);
  EXPECT_TRUE(play_calls[0].null_address);
  EXPECT_EQ(play_calls[0].length, 0u);
  EXPECT_EQ(files.Trace(), (Trace{"exists fix.xm", "open fix.xm", "size fix.xm", "close fix.xm"}));
}

TEST_F(MusicStartTest, NoModuleFileMeansNoMusic) {
  struct Case {
    const char* name;
    std::function<void(FakeFileSystem&)> arrange;
  };
  const Case cases[] = {
      {"nothing there", [](FakeFileSystem&) {}},
      {"a module of another name", [](FakeFileSystem& f) { f.files["other.xm"] = {1}; }},
      {"only the program's text", [](FakeFileSystem& f) { f.files["fix.txt"] = {1}; }},
      // A folder is no file: FileExists does not count it.
      {"a folder called fix.xm", [](FakeFileSystem& f) { f.folders.insert("fix.xm"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem fresh;
    c.arrange(fresh);
    StartMusic("fix", fresh, RecordPlay);
    EXPECT_TRUE(play_calls.empty());
    EXPECT_EQ(fresh.Trace(), Trace{"exists fix.xm"}) << "nothing but the look-up";
  }
}

TEST_F(MusicStartTest, ModuleThatCannotBeOpenedOrReadIsAFileFailure) {
  struct Case {
    const char* name;
    std::function<void(FakeFileSystem&)> arrange;
    int code;
  };
  const Case cases[] = {
      {"held by another program", [](FakeFileSystem& f) { f.openErrors["fix.xm"] = 32; }, 32},
      {"read-only", [](FakeFileSystem& f) { f.openErrors["fix.xm"] = kFileAccessDenied; }, kFileAccessDenied},
      {"shorter than its size", [](FakeFileSystem& f) { f.reportedSizes["fix.xm"] = 10; }, kEndOfFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem fresh;
    fresh.files["fix.xm"] = {1, 2, 3};
    c.arrange(fresh);
    try {
      StartMusic("fix", fresh, RecordPlay);
      ADD_FAILURE() << "no failure raised";
    } catch (const FileError& error) {
      EXPECT_EQ(error.Code(), c.code);
    }
    EXPECT_TRUE(play_calls.empty());
  }
}

TEST_F(MusicStartTest, ModuleLargerThanThePlayerCanTakeGivesNoMusic) {
  // The player counts a module's bytes in 31 bits; such a file is no song
  // and is not read at all.
  files.files["fix.xm"] = {1, 2, 3};
  files.reportedSizes["fix.xm"] = std::uint64_t{1} << 31;
  StartMusic("fix", files, RecordPlay);
  EXPECT_TRUE(play_calls.empty());
  EXPECT_EQ(files.Trace(), (Trace{"exists fix.xm", "open fix.xm", "size fix.xm", "close fix.xm"}));
  EXPECT_EQ(files.OpenCount(), 0);
}

}  // namespace
