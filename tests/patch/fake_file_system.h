#pragma once
// An in-memory file system behind the file-routine interface, with the
// failures the handlers must survive or report switched on by name.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "patch/file_routines.h"

using Bytes = std::vector<std::uint8_t>;

class FakeFileSystem final : public FileRoutines {
 public:
  std::map<std::string, Bytes> files;
  std::string programPath = "C:\\Tools\\fix.exe";

  // Open of this name fails with this system code.
  std::map<std::string, int> openErrors;
  std::set<std::string> copyFailsTo;
  std::set<std::string> removeFails;
  // Called on every seek, so a test can change a file between two reads.
  std::function<void(const std::string& name, std::uint64_t position)> onSeek;

  int OpenCount() const { return static_cast<int>(open_.size()); }
  bool IsOpen(const std::string& name) const;
  // The number of Write calls so far: shows that writes go out in blocks.
  int WriteCalls() const { return writeCalls_; }

  FileHandle Open(const std::string& name) override;
  void Seek(FileHandle file, std::uint64_t position) override;
  void ReadExact(FileHandle file, void* buffer, std::size_t count) override;
  std::size_t ReadUpTo(FileHandle file, void* buffer, std::size_t count) override;
  void Write(FileHandle file, const void* buffer, std::size_t count) override;
  void Close(FileHandle file) override;
  bool CopyWholeFile(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& name) override;
  bool FileExists(const std::string& name) override { return files.count(name) != 0; }
  std::optional<std::uint64_t> FileSize(const std::string& name) override;
  std::string ProgramPath() override { return programPath; }

 private:
  struct OpenFile {
    std::string name;
    std::uint64_t position = 0;
  };
  OpenFile& Find(FileHandle file);

  std::map<FileHandle, OpenFile> open_;
  FileHandle next_ = 1;
  int writeCalls_ = 0;
};
