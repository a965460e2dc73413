// The POSIX file routines on a real temporary folder.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "file_error_of.h"
#include "patch/file_routines.h"
#include "patch/posix/posix_error_code.h"
#include "small_disk.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a folder of its own below the system's temporary one, told apart by the
// test's name. SetUp clears that folder first, so files left by an aborted run with the same seed
// cannot affect the result.
class PosixFileRoutinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("form-file-routines-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The stream is a temporary that closes at the end of its statement, so the bytes are on file
  // before the path is returned. A file already under that name is replaced.
  std::string Make(const std::string& name, const std::string& content) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  // Binary mode keeps zero bytes as they are. A file that cannot be opened reads as an empty
  // string, so expecting non-empty content also proves that the file exists.
  static std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  FileRoutines& files_ = SystemFileRoutines();
  fs::path folder_;
};

}  // namespace

// Two errno values may share one code, as EACCES and EROFS both give 5. EISDIR and EBUSY come back
// as their own numbers.
TEST(PosixErrorCode, MapsErrnoOntoTheWindowsCodes) {
  const struct {
    int error;
    int code;
  } cases[] = {{ENOENT, 2}, {EACCES, 5}, {EROFS, 5}, {EMFILE, 4}, {ENOSPC, 101}, {EISDIR, EISDIR}, {EBUSY, EBUSY}};
  for (const auto& c : cases) EXPECT_EQ(PosixErrorCode(c.error), c.code) << c.error;
}

TEST_F(PosixFileRoutinesTest, ReadsWritesAndGrowsAnExistingFile) {
  const std::string name = Make("target.bin", "0123456789");
  const FileHandle file = files_.Open(name);
  char four[4];
  files_.Seek(file, 3);
  files_.ReadExact(file, four, 4);
  EXPECT_EQ(std::string(four, 4), "3456");
  // Writing 2 bytes at 12 makes the 10-byte file 14 long, and the gap at 10 and 11 reads as zeros.
  // From position 8 that leaves 14 - 8 = 6 bytes, so ReadUpTo returns a short count for the 8
  // asked, where ReadExact would raise an error.
  files_.Seek(file, 12);  // behind the end
  files_.Write(file, "ab", 2);
  char rest[8];
  files_.Seek(file, 8);
  EXPECT_EQ(files_.ReadUpTo(file, rest, sizeof rest), 6u);
  files_.Close(file);
  // The explicit length of 14 is needed because the literal holds zero bytes, at which a plain C
  // string would end.
  EXPECT_EQ(Content(name), std::string("0123456789\0\0ab", 14));
  EXPECT_EQ(files_.FileSize(name), 14u);
}

TEST_F(PosixFileRoutinesTest, FailuresCarryTheirCodes) {
  const std::string name = Make("short.bin", "abc");
  EXPECT_EQ(FileErrorOf([&] { files_.Open((folder_ / "missing").string()); }), kFileNotFound);
  const FileHandle file = files_.Open(name);
  char buffer[8];
  EXPECT_EQ(FileErrorOf([&] { files_.ReadExact(file, buffer, 4); }), kEndOfFile) << "fewer bytes than asked";
  files_.Close(file);
}

TEST_F(PosixFileRoutinesTest, CopyRemoveAndLookUpByName) {
  const std::string source = Make("fix.exe", "program");
  // The older text has 21 bytes and the new one 7, so a copy that overwrote without truncating
  // would leave a visible tail.
  const std::string copy = Make("fix.exe_backup", "an older, longer copy");
  EXPECT_TRUE(files_.CopyWholeFile(source, copy));
  EXPECT_EQ(Content(copy), "program") << "the older copy is replaced whole";
  // A failed copy or removal is reported by the return value, not by a thrown error as with Open
  // and ReadExact.
  EXPECT_FALSE(files_.CopyWholeFile((folder_ / "missing").string(), copy));

  EXPECT_TRUE(files_.FileExists(copy));
  EXPECT_FALSE(files_.FileExists(folder_.string())) << "a folder does not count";
  EXPECT_EQ(files_.FileSize(folder_.string()), std::nullopt);
  EXPECT_TRUE(files_.RemoveFile(copy));
  EXPECT_FALSE(files_.RemoveFile(copy));
  EXPECT_FALSE(files_.FileExists(copy));
}

TEST_F(PosixFileRoutinesTest, ProgramPathIsThisExecutable) {
  const std::string path = files_.ProgramPath();
  EXPECT_TRUE(files_.FileExists(path)) << path;
  // This ties the test to the build: the path of the running executable must contain
  // "patch_tests", so renaming the target means changing this text too.
  EXPECT_NE(path.find("patch_tests"), std::string::npos) << path;
}

TEST_F(PosixFileRoutinesTest, LengthOfAnOpenFileCutsAndExtends) {
  const std::string name = Make("target.bin", "0123456789");
  const FileHandle file = files_.Open(name);
  EXPECT_EQ(files_.Length(file), 10u);
  files_.SetLength(file, 4);
  EXPECT_EQ(files_.Length(file), 4u);
  // Extending from 4 to 6 must give zeros, not the old "45" that stood there before the cut.
  files_.SetLength(file, 6);
  files_.Close(file);
  EXPECT_EQ(Content(name), std::string("0123\0\0", 6));
}

// After a failure the program ends with the files of its handler still
// open; they can all be closed at once.
TEST_F(PosixFileRoutinesTest, CloseAllClosesEveryOpenFile) {
  const std::string name = Make("target.bin", "0123456789");
  const FileHandle first = files_.Open(name);
  const FileHandle second = files_.Open(name);
  files_.CloseAll();
  char byte;
  // Only a nonzero error is required here, so the test does not depend on which code a closed
  // handle gives.
  EXPECT_NE(FileErrorOf([&] { files_.ReadUpTo(first, &byte, 1); }), 0) << "closed";
  EXPECT_NE(FileErrorOf([&] { files_.ReadUpTo(second, &byte, 1); }), 0) << "closed";
}

// A copy that fails before it reaches the destination leaves the user's
// earlier file as it was.
TEST_F(PosixFileRoutinesTest, CopyThatNeverReachedTheDestinationLeavesItWhole) {
  const std::string earlier = Make("game.bin_backup", "the user's earlier backup");
  EXPECT_FALSE(files_.CopyWholeFile((folder_ / "missing").string(), earlier));
  // POSIX lets a folder be opened for reading, so a successful open does not prove that the source
  // can be copied. The destination must not be truncated before that is known.
  EXPECT_FALSE(files_.CopyWholeFile(folder_.string(), earlier)) << "a folder is no file to copy";
  EXPECT_EQ(Content(earlier), "the user's earlier backup");
}

namespace {

// Since 7 and 26 share no factor, the text runs through all 26 letters (a, h, o, v, c, ...) before
// repeating, so misplaced bytes are likely to show.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i * 7 % 26);
  return bytes;
}

}  // namespace

// On a disk too small for it the copy fails part-way and takes away what
// it wrote, so no cut-off file stands under the destination's name; an
// older file there was cut already and goes too.
TEST_F(PosixFileRoutinesTest, CopyThatFailsPartWayLeavesNoPartialFile) {
  SmallDisk disk(256 * 1024);
  // Where the small disk cannot be mounted, the test is skipped with the reason given, not failed.
  if (!disk.Mounted()) GTEST_SKIP() << disk.Refusal();
  const std::string source = Make("big.bin", Pattern(400 * 1024));
  // The first round has no file at the destination, the second an older one. Both use the same
  // disk, so the second also relies on the first having given its room back.
  for (bool older : {false, true}) {
    const std::string destination = disk.Path("big.bin_backup");
    if (older) std::ofstream(destination, std::ios::binary) << "an older copy";
    EXPECT_FALSE(files_.CopyWholeFile(source, destination)) << older;
    EXPECT_FALSE(fs::exists(destination)) << older;
    EXPECT_EQ(disk.FreeBytes(), 256u * 1024) << "all the room is back";
  }
}

// A write the disk has no room for fails with "Disk full", and cutting the
// file back still works on the full disk.
TEST_F(PosixFileRoutinesTest, WriteOnAFullDiskFailsAndTheLengthCanBeSetBack) {
  SmallDisk disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Refusal();
  const std::string name = disk.Path("target.bin");
  std::ofstream(name, std::ios::binary) << "0123456789";
  const FileHandle file = files_.Open(name);
  const std::string more = Pattern(128 * 1024);
  // Starting behind the ten existing bytes means that the failed write can only have added to the
  // file. Cutting it back to 10 is then enough to restore it, however much of the 128 KB fitted.
  files_.Seek(file, 10);
  EXPECT_EQ(FileErrorOf([&] { files_.Write(file, more.data(), more.size()); }), kDiskFull);
  files_.SetLength(file, 10);
  files_.Close(file);
  EXPECT_EQ(Content(name), "0123456789");
}
