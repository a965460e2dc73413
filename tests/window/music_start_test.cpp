// The music start: which module file plays, how it reaches the player, and
// which files are a failure rather than silence.
#include "window/music_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "patch/file_error.h"
#include "patch/file_routines.h"
#include "player/play_flags.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Files and folders by name; a name in `locked` cannot be opened (code 32),
// a name in `shortRead` delivers less than its size says.
class ModuleFiles final : public FileRoutines {
 public:
  std::map<std::string, Bytes> files;
  std::set<std::string> folders;
  std::set<std::string> locked;
  std::set<std::string> shortRead;
  std::vector<std::string> calls;
  int open = 0;
  // The size the system reports instead of the real one.
  std::optional<std::uint64_t> reportedSize;

  FileHandle Open(const std::string& name) override {
    calls.push_back("open " + name);
    if (locked.count(name) != 0) RaiseFileError(32);
    ++open;
    current_ = name;
    return 7;
  }
  void Seek(FileHandle, std::uint64_t) override { calls.push_back("seek"); }
  void ReadExact(FileHandle, void* buffer, std::size_t count) override {
    calls.push_back("read " + std::to_string(count));
    const Bytes& bytes = files.at(current_);
    if (shortRead.count(current_) != 0 || count > bytes.size()) RaiseFileError(kEndOfFile);
    std::copy(bytes.begin(), bytes.begin() + static_cast<long>(count), static_cast<std::uint8_t*>(buffer));
  }
  std::size_t ReadUpTo(FileHandle, void*, std::size_t) override { return 0; }
  void Write(FileHandle, const void*, std::size_t) override { calls.push_back("write"); }
  void Close(FileHandle) override {
    calls.push_back("close");
    --open;
  }
  bool CopyWholeFile(const std::string&, const std::string&) override { return false; }
  bool RemoveFile(const std::string&) override { return false; }
  bool FileExists(const std::string& name) override { return files.count(name) != 0; }
  std::optional<std::uint64_t> FileSize(const std::string& name) override {
    calls.push_back("size " + name);
    if (folders.count(name) != 0 || files.count(name) == 0) return std::nullopt;
    return reportedSize ? *reportedSize : files.at(name).size();
  }
  std::string ProgramPath() override { return "C:\\Games\\fix.exe"; }

 private:
  std::string current_;
};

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
  ModuleFiles files;
};

TEST_F(MusicStartTest, ReadsTheWholeModuleAndPlaysItFromMemory) {
  const Bytes module = {'E', 'x', 't', 1, 2, 3, 0, 255};
  files.files["fix.xm"] = module;
  StartMusic("fix", files, RecordPlay);
  ASSERT_EQ(play_calls.size(), 1u);
  EXPECT_FALSE(play_calls[0].null_address);
  EXPECT_EQ(play_calls[0].bytes, module);
  EXPECT_EQ(play_calls[0].length, module.size());
  EXPECT_EQ(play_calls[0].flags, PLAY_MEMORY);
  // Opened, sized by name, read in one go and closed before playing.
  EXPECT_EQ(files.calls, (std::vector<std::string>{"open fix.xm", "size fix.xm", "read 8", "close"}));
  EXPECT_EQ(files.open, 0);
}

TEST_F(MusicStartTest, EmptyModuleReachesThePlayerAsANullAddress) {
  files.files["fix.xm"] = {};
  StartMusic("fix", files, RecordPlay);
  ASSERT_EQ(play_calls.size(), 1u);
  EXPECT_TRUE(play_calls[0].null_address);
  EXPECT_EQ(play_calls[0].length, 0u);
  EXPECT_EQ(files.calls, (std::vector<std::string>{"open fix.xm", "size fix.xm", "close"}));
}

TEST_F(MusicStartTest, NoModuleFileMeansNoMusic) {
  struct Case {
    const char* name;
    std::function<void(ModuleFiles&)> arrange;
  };
  const Case cases[] = {
      {"nothing there", [](ModuleFiles&) {}},
      {"a module of another name", [](ModuleFiles& f) { f.files["other.xm"] = {1}; }},
      {"only the program's text", [](ModuleFiles& f) { f.files["fix.txt"] = {1}; }},
      // A folder is no file: FileExists does not count it.
      {"a folder called fix.xm", [](ModuleFiles& f) { f.folders.insert("fix.xm"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleFiles fresh;
    c.arrange(fresh);
    StartMusic("fix", fresh, RecordPlay);
    EXPECT_TRUE(play_calls.empty());
    EXPECT_TRUE(fresh.calls.empty());
  }
}

TEST_F(MusicStartTest, ModuleThatCannotBeOpenedOrReadIsAFileFailure) {
  struct Case {
    const char* name;
    std::function<void(ModuleFiles&)> arrange;
    int code;
  };
  const Case cases[] = {
      {"held by another program", [](ModuleFiles& f) { f.locked.insert("fix.xm"); }, 32},
      {"shorter than its size", [](ModuleFiles& f) { f.shortRead.insert("fix.xm"); }, kEndOfFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleFiles fresh;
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
  files.reportedSize = std::uint64_t{1} << 31;
  StartMusic("fix", files, RecordPlay);
  EXPECT_TRUE(play_calls.empty());
  EXPECT_EQ(files.calls, (std::vector<std::string>{"open fix.xm", "size fix.xm", "close"}));
  EXPECT_EQ(files.open, 0);
}

}  // namespace
