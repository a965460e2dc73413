#pragma once
// The one error a file operation raises. It is thrown where the operation
// fails and caught nowhere but at the top of the program, where the
// last-chance report names it and the program ends with exit code 1.

#include <exception>

// Codes beyond the system's own (an open, seek or close failure carries the
// system's code unchanged).
enum FileErrorCode : int {
  kFileNotFound = 2,       // "File not found"
  kInvalidFilename = 3,    // "Invalid filename"
  kTooManyOpenFiles = 4,   // "Too many open files"
  kFileAccessDenied = 5,   // "File access denied"
  kEndOfFile = 100,        // a read that moved fewer bytes than asked
  kDiskFull = 101,         // a write that moved fewer bytes than asked
};

class FileError : public std::exception {
 public:
  FileError(int code, const void* address) noexcept : code_(code), address_(address) {}

  int Code() const noexcept { return code_; }
  // Where in the program the failing operation was asked for; shown by the
  // last-chance report so a developer can find the call in a map file.
  const void* Address() const noexcept { return address_; }
  const char* what() const noexcept override { return "FileError"; }

 private:
  int code_;
  const void* address_;
};

// Throws FileError with the code and the caller's return address. Kept out
// of line so that the address is the file routine's call site.
[[noreturn]] void RaiseFileError(int code);
