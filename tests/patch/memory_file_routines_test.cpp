// The in-memory file routines keep the rules of the system's routines that
// the patch engine relies on, so that what runs on them (pakwright's
// checks, the tests, the browser page) runs as it would on a disk.
#include "patch/memory_file_routines.h"

#include <gtest/gtest.h>

#include <string>

#include "file_error_of.h"

namespace {

using Bytes = MemoryFileRoutines::Bytes;

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

TEST(MemoryFileRoutines, ReadsAndWritesAtAbsolutePositionsAndGrowsWithZeros) {
  MemoryFileRoutines files;
  files.files["target"] = Of("0123456789");
  const FileHandle file = files.Open("target");
  char four[4] = {};
  files.Seek(file, 3);
  files.ReadExact(file, four, 4);
  EXPECT_EQ(std::string(four, 4), "3456");
  files.Seek(file, 12);
  files.Write(file, "ab", 2);
  char rest[16];
  files.Seek(file, 8);
  EXPECT_EQ(files.ReadUpTo(file, rest, sizeof rest), 6u);
  EXPECT_EQ(files.ReadUpTo(file, rest, sizeof rest), 0u) << "at the end";
  files.Seek(file, 13);
  EXPECT_EQ(FileErrorOf([&] { files.ReadExact(file, rest, 2); }), kEndOfFile);
  files.Close(file);
  EXPECT_EQ(files.files["target"], Of(std::string("0123456789\0\0ab", 14)));
  EXPECT_EQ(files.FileSize("target"), 14u);
  EXPECT_EQ(files.OpenCount(), 0);
}

TEST(MemoryFileRoutines, FailuresCarryTheSystemsCodes) {
  MemoryFileRoutines files;
  files.files["file"] = Of("x");
  EXPECT_EQ(FileErrorOf([&] { files.Open("missing"); }), kFileNotFound);
  // A handle that was never opened, or is closed already: invalid.
  EXPECT_EQ(FileErrorOf([&] { files.Seek(99, 0); }), 6);
  const FileHandle file = files.Open("file");
  files.Close(file);
  EXPECT_EQ(FileErrorOf([&] { files.Close(file); }), 6);
  char byte;
  EXPECT_EQ(FileErrorOf([&] { files.ReadUpTo(file, &byte, 1); }), 6);
  // A write that no memory can hold is this file system's full disk.
  const FileHandle again = files.Open("file");
  files.Seek(again, ~std::uint64_t{0} - 1);
  EXPECT_EQ(FileErrorOf([&] { files.Write(again, "ab", 2); }), kDiskFull);
  EXPECT_EQ(files.files["file"], Of("x"));
}

TEST(MemoryFileRoutines, OpenFilesCannotBeRemovedOrReplaced) {
  MemoryFileRoutines files;
  files.files["program"] = Of("program");
  files.files["copy"] = Of("older copy");
  const FileHandle open = files.Open("copy");
  EXPECT_TRUE(files.IsOpen("copy"));
  EXPECT_FALSE(files.CopyWholeFile("program", "copy"));
  EXPECT_FALSE(files.RemoveFile("copy"));
  files.Close(open);
  EXPECT_EQ(files.files["copy"], Of("older copy"));

  EXPECT_TRUE(files.CopyWholeFile("program", "copy")) << "an existing copy is replaced";
  EXPECT_EQ(files.files["copy"], Of("program"));
  EXPECT_FALSE(files.CopyWholeFile("program", "program")) << "not onto itself";
  EXPECT_FALSE(files.CopyWholeFile("missing", "other"));
  EXPECT_FALSE(files.FileExists("other"));
  EXPECT_TRUE(files.RemoveFile("copy"));
  EXPECT_FALSE(files.RemoveFile("copy"));
  EXPECT_FALSE(files.FileSize("copy").has_value());
}

TEST(MemoryFileRoutines, HandlesFollowTheirFilesChangesAndKeepTheirOwnPositions) {
  MemoryFileRoutines files;
  files.programPath = "C:\\Tools\\fix.exe";
  files.files["file"] = Of("abcdef");
  const FileHandle first = files.Open("file");
  const FileHandle second = files.Open("file");
  files.Seek(first, 4);
  files.files["file"] = Of("ABCDEF");
  char a, b;
  files.ReadExact(first, &a, 1);
  files.ReadExact(second, &b, 1);
  EXPECT_EQ(a, 'E');
  EXPECT_EQ(b, 'A');
  EXPECT_EQ(files.OpenCount(), 2);
  EXPECT_EQ(files.ProgramPath(), "C:\\Tools\\fix.exe");
}

TEST(MemoryFileRoutines, LengthOfAnOpenFileCutsAndExtends) {
  MemoryFileRoutines files;
  files.files["file"] = Of("abcdef");
  const FileHandle file = files.Open("file");
  EXPECT_EQ(files.Length(file), 6u);
  files.SetLength(file, 3);
  EXPECT_EQ(files.files["file"], Of("abc"));
  files.SetLength(file, 5);
  EXPECT_EQ(files.files["file"], Of(std::string("abc\0\0", 5))) << "extended with zeros";
  EXPECT_EQ(files.Length(file), 5u);
  // A length no memory can hold is this file system's full disk.
  EXPECT_EQ(FileErrorOf([&] { files.SetLength(file, ~std::uint64_t{0}); }), 112);
  EXPECT_EQ(files.Length(file), 5u);
  files.Close(file);
  EXPECT_EQ(FileErrorOf([&] { files.Length(file); }), 6);
  EXPECT_EQ(FileErrorOf([&] { files.SetLength(file, 1); }), 6);
}

// After a failure the program ends with its handler's files still open;
// closing them all lets SelfCopy be deleted.
TEST(MemoryFileRoutines, CloseAllClosesEveryOpenFile) {
  MemoryFileRoutines files;
  files.files["a"] = Of("a");
  files.files["b"] = Of("b");
  const FileHandle a = files.Open("a");
  files.Open("b");
  files.Open("b");
  files.Close(a);
  files.CloseAll();
  EXPECT_EQ(files.OpenCount(), 0);
  EXPECT_TRUE(files.RemoveFile("b"));
  files.CloseAll();
  EXPECT_EQ(files.OpenCount(), 0) << "nothing open: nothing to do";
}
