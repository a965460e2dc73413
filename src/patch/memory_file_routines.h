#pragma once
// File routines over files held in memory: for running the patch engine on
// files that never touch a disk (pakwright's checks of a patch, the
// browser page, the tests and the fuzz harnesses). They keep the rules of
// the system's routines that the engine relies on, the way Windows does:
// - Open finds only an existing file; a missing one fails with code 2;
// - a seek may go behind the end; a write there fills the gap with zeros;
// - ReadExact and Write move all the bytes or fail (codes 100 and 101);
// - a whole-file copy happens at once or not at all;
// - a file that is open cannot be removed or replaced by a copy, since the
//   program opens its files without sharing their deletion; nor can a file
//   be copied onto itself;
// - a handle that is not open fails with code 6 (an invalid handle).
// Names are compared exactly as given.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "patch/file_routines.h"

class MemoryFileRoutines : public FileRoutines {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // Every file by name; put files here before and read them back after.
  // A file's bytes may change while it is open (its handles see the
  // change), but an open file must stay in the map.
  std::map<std::string, Bytes> files;
  // What ProgramPath answers.
  std::string programPath;

  // How many handles are open, and whether one is open on name.
  int OpenCount() const { return static_cast<int>(open_.size()); }
  bool IsOpen(const std::string& name) const;

  FileHandle Open(const std::string& name) override;
  void Seek(FileHandle file, std::uint64_t position) override;
  void ReadExact(FileHandle file, void* buffer, std::size_t count) override;
  std::size_t ReadUpTo(FileHandle file, void* buffer, std::size_t count) override;
  void Write(FileHandle file, const void* buffer, std::size_t count) override;
  std::uint64_t Length(FileHandle file) override;
  void SetLength(FileHandle file, std::uint64_t length) override;
  void Close(FileHandle file) override;
  void CloseAll() override { open_.clear(); }
  bool CopyWholeFile(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& name) override;
  bool FileExists(const std::string& name) override;
  std::optional<std::uint64_t> FileSize(const std::string& name) override;
  std::string ProgramPath() override { return programPath; }

 protected:
  // The name an open handle belongs to; fails with code 6 for any other.
  const std::string& NameOf(FileHandle file) const;

 private:
  struct OpenFile {
    std::string name;
    std::uint64_t position = 0;
  };
  OpenFile& Find(FileHandle file);
  // Up to count bytes from the file's position on.
  std::size_t Take(OpenFile& open, void* buffer, std::size_t count);

  std::map<FileHandle, OpenFile> open_;
  FileHandle next_ = 1;
};
