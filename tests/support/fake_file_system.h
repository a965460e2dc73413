#pragma once
// The one fake file system of the tests: the in-memory file routines, with
// every call logged and the failures the code must survive or report
// switched on by name or by the call's place among the calls of its
// routine. beforeCall sees each call before it runs, so a test can change a
// file between two reads or make any call fail.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "patch/memory_file_routines.h"

using Bytes = MemoryFileRoutines::Bytes;

// One file-routine call: "open", "seek", "read" (ReadExact), "readupto",
// "write", "length", "setlength", "close", "closeall", "copy", "remove",
// "exists" or "size".
struct FileCall {
  std::string routine;
  std::string name;       // the file; for "copy" the source
  std::uint64_t amount;   // the seek position, byte count or new length; else 0
  std::string to;         // "copy" only: the destination
};

// The nth call (from 1) of a routine fails with a system code. A routine
// that raises raises FileError(code) before it does anything. The others
// answer as on failure: "remove" false and leaves the file, "exists" false,
// "size" nothing, "copy" false; a copy that fails with 101 or 112 (the
// disk full) did so part-way, so its destination is gone, any other code
// stopped it before the destination was touched. "closeall" never fails.
struct FileFault {
  std::string routine;
  int nth;
  int code;
};

class FakeFileSystem final : public MemoryFileRoutines {
 public:
  FakeFileSystem() { programPath = "C:\\Tools\\fix.exe"; }

  // Open of this name fails with this system code (32: held by another
  // program without sharing, 5: read-only).
  std::map<std::string, int> openErrors;
  std::set<std::string> copyFailsTo;
  std::set<std::string> removeFails;
  // Folders of these names: they neither exist as files nor have a size.
  std::set<std::string> folders;
  // FileSize reports these sizes instead of the real ones.
  std::map<std::string, std::uint64_t> reportedSizes;
  std::function<void(const FileCall&)> beforeCall;
  std::vector<FileFault> faults;

  const std::vector<FileCall>& Calls() const { return calls_; }
  // The calls as "routine name[ amount]" lines, e.g. "read fix.xm 8".
  std::vector<std::string> Trace() const;
  // The names the calls of one routine were about, in order.
  std::vector<std::string> NamesIn(const std::string& routine) const;
  // The number of Write calls so far: shows that writes go out in blocks.
  int WriteCalls() const;

  FileHandle Open(const std::string& name) override;
  void Seek(FileHandle file, std::uint64_t position) override;
  void ReadExact(FileHandle file, void* buffer, std::size_t count) override;
  std::size_t ReadUpTo(FileHandle file, void* buffer, std::size_t count) override;
  void Write(FileHandle file, const void* buffer, std::size_t count) override;
  std::uint64_t Length(FileHandle file) override;
  void SetLength(FileHandle file, std::uint64_t length) override;
  void Close(FileHandle file) override;
  void CloseAll() override;
  bool CopyWholeFile(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& name) override;
  bool FileExists(const std::string& name) override;
  std::optional<std::uint64_t> FileSize(const std::string& name) override;

 private:
  // Logs the call and answers the code of the fault injected into it.
  std::optional<int> Enter(const FileCall& call);
  // Enter for a routine that raises on failure.
  void EnterRaising(const FileCall& call);

  std::vector<FileCall> calls_;
  std::map<std::string, int> callsOf_;
};
