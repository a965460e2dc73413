#pragma once
// Every file the program opens itself goes through these routines: SelfCopy,
// the target and the music module. The portable code reaches the file
// system only through this interface; win32/ and posix/ implement it, and
// the unit tests use an in-memory one.
//
// Every operation that can fail raises FileError (see file_error.h) instead
// of returning: a failure ends the running handler where it happens.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "patch/file_error.h"

// An open file; its meaning belongs to the implementation.
using FileHandle = std::intptr_t;

class FileRoutines {
 public:
  virtual ~FileRoutines() = default;

  // Opens an existing file for reading and writing while others may read
  // and write it too. Failure: the system's code (2 missing, 5 read-only or
  // a folder, 32 held by another program without sharing, ...).
  virtual FileHandle Open(const std::string& name) = 0;
  // Moves to an absolute byte position; a position behind the end is fine.
  virtual void Seek(FileHandle file, std::uint64_t position) = 0;
  // Reads exactly count bytes; fewer is a failure with code 100.
  virtual void ReadExact(FileHandle file, void* buffer, std::size_t count) = 0;
  // Reads up to count bytes and returns how many arrived (0 at the end).
  virtual std::size_t ReadUpTo(FileHandle file, void* buffer, std::size_t count) = 0;
  // Writes exactly count bytes at the current position, growing the file
  // when needed; fewer is a failure with code 101.
  virtual void Write(FileHandle file, const void* buffer, std::size_t count) = 0;
  // The size of an open file. Failure: the system's code.
  virtual std::uint64_t Length(FileHandle file) = 0;
  // Cuts an open file to length bytes (or extends it, without claiming the
  // disk space: only writing does that). The position afterwards is
  // unknown; seek before the next read or write. Failure: the system's code.
  virtual void SetLength(FileHandle file, std::uint64_t length) = 0;
  virtual void Close(FileHandle file) = 0;
  // Closes every file these routines opened that is still open, whatever
  // the result: for the end of the program after a failure, which leaves
  // the files of the failed handler open. Never raises.
  virtual void CloseAll() = 0;

  // Whole-file copy, replacing an existing destination. Never raises. A
  // copy that fails leaves no part of itself behind: the destination is
  // then either as it was (the copy failed before it began writing, e.g.
  // the source is missing or the destination is held by another program)
  // or absent (it failed part-way, e.g. on a full disk, after an existing
  // destination had been cut).
  virtual bool CopyWholeFile(const std::string& from, const std::string& to) = 0;
  // Never raises.
  virtual bool RemoveFile(const std::string& name) = 0;
  // True for an existing file; a folder does not count.
  virtual bool FileExists(const std::string& name) = 0;
  // The size of an existing file; nothing for a folder or a missing name.
  virtual std::optional<std::uint64_t> FileSize(const std::string& name) = 0;
  // Full path of the program's own executable file.
  virtual std::string ProgramPath() = 0;
};

// The system's file routines: Win32 in form.exe, POSIX in the native build.
FileRoutines& SystemFileRoutines();
