// The POSIX file routines on a real temporary folder.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "file_error_of.h"
#include "patch/file_routines.h"
#include "patch/posix/posix_error_code.h"

namespace fs = std::filesystem;

namespace {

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

  std::string Make(const std::string& name, const std::string& content) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  static std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  FileRoutines& files_ = SystemFileRoutines();
  fs::path folder_;
};

}  // namespace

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
  files_.Seek(file, 12);  // behind the end
  files_.Write(file, "ab", 2);
  char rest[8];
  files_.Seek(file, 8);
  EXPECT_EQ(files_.ReadUpTo(file, rest, sizeof rest), 6u);
  files_.Close(file);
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
  const std::string copy = Make("fix.exe_backup", "an older, longer copy");
  EXPECT_TRUE(files_.CopyWholeFile(source, copy));
  EXPECT_EQ(Content(copy), "program") << "the older copy is replaced whole";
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
  EXPECT_NE(path.find("patch_tests"), std::string::npos) << path;
}
