/*
 * Wraps the in-memory file routines so that tests can watch calls and make them fail. Each
 * overridden routine first goes through Enter, which logs the call and looks for an injected
 * fault; then come the failures set by name, and last the base class does the work. Routines that
 * raise turn a fault into a FileError, while copy, remove, exists and size answer with false or
 * nothing.
 */
#include "fake_file_system.h"

#include <algorithm>

namespace {

// Windows' answer for opening a folder as a file.
constexpr int kFolderDenied = kFileAccessDenied;
// Windows' code for a full disk.
constexpr int kSystemDiskFull = 112;

}  // namespace

// Logs and counts before anything can fail, so failed calls show in the log and use up a number.
// The hook runs before the faults are searched, so it can add one for the very call it sees. With
// the fault {"read", 2, 5}, the second ReadExact fails with 5 and the third goes through;
// "readupto" has its own count.
std::optional<int> FakeFileSystem::Enter(const FileCall& call) {
  calls_.push_back(call);
  const int nth = ++callsOf_[call.routine];
  if (beforeCall) beforeCall(call);
  for (const FileFault& fault : faults) {
    if (fault.routine == call.routine && fault.nth == nth) return fault.code;
  }
  return std::nullopt;
}

void FakeFileSystem::EnterRaising(const FileCall& call) {
  if (const auto code = Enter(call)) RaiseFileError(*code);
}

std::vector<std::string> FakeFileSystem::Trace() const {
  std::vector<std::string> lines;
  for (const FileCall& call : calls_) {
    std::string line = call.routine + " " + call.name;
    if (!call.to.empty()) line += " " + call.to;
    // Only these routines carry an amount, so a seek to 0 still prints its 0 while an open prints
    // none.
    const bool counted =
        call.routine == "seek" || call.routine == "read" || call.routine == "readupto" || call.routine == "write" ||
        call.routine == "setlength";
    if (counted) line += " " + std::to_string(call.amount);
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> FakeFileSystem::NamesIn(const std::string& routine) const {
  std::vector<std::string> names;
  for (const FileCall& call : calls_) {
    if (call.routine == routine) names.push_back(call.name);
  }
  return names;
}

int FakeFileSystem::WriteCalls() const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                        [](const FileCall& call) { return call.routine == "write"; }));
}

FileHandle FakeFileSystem::Open(const std::string& name) {
  EnterRaising({"open", name, 0, {}});
  // A name listed in both openErrors and folders raises the code from openErrors.
  if (const auto error = openErrors.find(name); error != openErrors.end()) RaiseFileError(error->second);
  if (folders.count(name) != 0) RaiseFileError(kFolderDenied);
  return MemoryFileRoutines::Open(name);
}

void FakeFileSystem::Seek(FileHandle file, std::uint64_t position) {
  EnterRaising({"seek", NameOf(file), position, {}});
  MemoryFileRoutines::Seek(file, position);
}

void FakeFileSystem::ReadExact(FileHandle file, void* buffer, std::size_t count) {
  EnterRaising({"read", NameOf(file), count, {}});
  MemoryFileRoutines::ReadExact(file, buffer, count);
}

std::size_t FakeFileSystem::ReadUpTo(FileHandle file, void* buffer, std::size_t count) {
  // The log holds the count asked for, which can be more than the count read.
  EnterRaising({"readupto", NameOf(file), count, {}});
  return MemoryFileRoutines::ReadUpTo(file, buffer, count);
}

void FakeFileSystem::Write(FileHandle file, const void* buffer, std::size_t count) {
  EnterRaising({"write", NameOf(file), count, {}});
  MemoryFileRoutines::Write(file, buffer, count);
}

std::uint64_t FakeFileSystem::Length(FileHandle file) {
  EnterRaising({"length", NameOf(file), 0, {}});
  return MemoryFileRoutines::Length(file);
}

void FakeFileSystem::SetLength(FileHandle file, std::uint64_t length) {
  EnterRaising({"setlength", NameOf(file), length, {}});
  MemoryFileRoutines::SetLength(file, length);
}

void FakeFileSystem::CloseAll() {
  // The code is dropped, so a fault on "closeall" changes nothing and the files are still closed.
  Enter({"closeall", {}, 0, {}});
  MemoryFileRoutines::CloseAll();
}

void FakeFileSystem::Close(FileHandle file) {
  EnterRaising({"close", NameOf(file), 0, {}});
  MemoryFileRoutines::Close(file);
}

bool FakeFileSystem::CopyWholeFile(const std::string& from, const std::string& to) {
  if (const auto code = Enter({"copy", from, 0, to})) {
    // A full disk loses whatever the destination held before, unless that file is open, in which
    // case it stays.
    if ((*code == kDiskFull || *code == kSystemDiskFull) && !IsOpen(to)) files.erase(to);
    return false;
  }
  // Keyed by the destination, which is left as it was.
  if (copyFailsTo.count(to) != 0) return false;
  return MemoryFileRoutines::CopyWholeFile(from, to);
}

bool FakeFileSystem::RemoveFile(const std::string& name) {
  // Enter comes first so that a call refused by removeFails is logged too. The test is whether a
  // fault exists, not its code, so even code 0 fails.
  if (Enter({"remove", name, 0, {}}) || removeFails.count(name) != 0) return false;
  return MemoryFileRoutines::RemoveFile(name);
}

bool FakeFileSystem::FileExists(const std::string& name) {
  if (Enter({"exists", name, 0, {}})) return false;
  return folders.count(name) == 0 && MemoryFileRoutines::FileExists(name);
}

std::optional<std::uint64_t> FakeFileSystem::FileSize(const std::string& name) {
  if (Enter({"size", name, 0, {}}) || folders.count(name) != 0) return std::nullopt;
  const auto size = MemoryFileRoutines::FileSize(name);
  // A reported size replaces only the size of a file that exists; it cannot make a missing one
  // appear. Length still gives the real size.
  if (const auto reported = reportedSizes.find(name); size && reported != reportedSizes.end()) return reported->second;
  return size;
}
