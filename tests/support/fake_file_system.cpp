#include "fake_file_system.h"

#include <algorithm>

namespace {

// Windows' answer for opening a folder as a file.
constexpr int kFolderDenied = kFileAccessDenied;

}  // namespace

void FakeFileSystem::Enter(const FileCall& call) {
  calls_.push_back(call);
  if (beforeCall) beforeCall(call);
}

std::vector<std::string> FakeFileSystem::Trace() const {
  std::vector<std::string> lines;
  for (const FileCall& call : calls_) {
    std::string line = call.routine + " " + call.name;
    if (!call.to.empty()) line += " " + call.to;
    const bool counted =
        call.routine == "seek" || call.routine == "read" || call.routine == "readupto" || call.routine == "write";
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
  Enter({"open", name, 0, {}});
  if (const auto error = openErrors.find(name); error != openErrors.end()) RaiseFileError(error->second);
  if (folders.count(name) != 0) RaiseFileError(kFolderDenied);
  return MemoryFileRoutines::Open(name);
}

void FakeFileSystem::Seek(FileHandle file, std::uint64_t position) {
  Enter({"seek", NameOf(file), position, {}});
  MemoryFileRoutines::Seek(file, position);
}

void FakeFileSystem::ReadExact(FileHandle file, void* buffer, std::size_t count) {
  Enter({"read", NameOf(file), count, {}});
  MemoryFileRoutines::ReadExact(file, buffer, count);
}

std::size_t FakeFileSystem::ReadUpTo(FileHandle file, void* buffer, std::size_t count) {
  Enter({"readupto", NameOf(file), count, {}});
  return MemoryFileRoutines::ReadUpTo(file, buffer, count);
}

void FakeFileSystem::Write(FileHandle file, const void* buffer, std::size_t count) {
  Enter({"write", NameOf(file), count, {}});
  MemoryFileRoutines::Write(file, buffer, count);
}

void FakeFileSystem::Close(FileHandle file) {
  Enter({"close", NameOf(file), 0, {}});
  MemoryFileRoutines::Close(file);
}

bool FakeFileSystem::CopyWholeFile(const std::string& from, const std::string& to) {
  Enter({"copy", from, 0, to});
  if (copyFailsTo.count(to) != 0) return false;
  return MemoryFileRoutines::CopyWholeFile(from, to);
}

bool FakeFileSystem::RemoveFile(const std::string& name) {
  Enter({"remove", name, 0, {}});
  if (removeFails.count(name) != 0) return false;
  return MemoryFileRoutines::RemoveFile(name);
}

bool FakeFileSystem::FileExists(const std::string& name) {
  Enter({"exists", name, 0, {}});
  return folders.count(name) == 0 && MemoryFileRoutines::FileExists(name);
}

std::optional<std::uint64_t> FakeFileSystem::FileSize(const std::string& name) {
  Enter({"size", name, 0, {}});
  if (folders.count(name) != 0) return std::nullopt;
  const auto size = MemoryFileRoutines::FileSize(name);
  if (const auto reported = reportedSizes.find(name); size && reported != reportedSizes.end()) return reported->second;
  return size;
}
