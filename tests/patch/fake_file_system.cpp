/*
 * Keeps file contents by name and, for each open handle, a name and a position of its own. Reads
 * and writes look the contents up by that name and move the handle's position on, so two handles
 * on one file see each other's writes. Copying, removing and sizing go by name and ignore open
 * handles.
 */
#include "fake_file_system.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

bool FakeFileSystem::IsOpen(const std::string& name) const {
  return std::any_of(open_.begin(), open_.end(), [&](const auto& entry) { return entry.second.name == name; });
}

FakeFileSystem::OpenFile& FakeFileSystem::Find(FileHandle file) {
  const auto found = open_.find(file);
  // A logic_error, unlike the failures raised by code elsewhere here.
  if (found == open_.end()) throw std::logic_error("file routine used on a handle that is not open");
  return found->second;
}

FileHandle FakeFileSystem::Open(const std::string& name) {
  // Checked first, so the chosen code is raised even for a file that doesn't exist.
  if (const auto error = openErrors.find(name); error != openErrors.end()) RaiseFileError(error->second);
  if (files.count(name) == 0) RaiseFileError(kFileNotFound);
  open_[next_] = {name, 0};
  // Numbers aren't reused, so a closed handle stays unknown to Find.
  return next_++;
}

void FakeFileSystem::Seek(FileHandle file, std::uint64_t position) {
  OpenFile& open = Find(file);
  open.position = position;
  if (onSeek) onSeek(open.name, position);
}

void FakeFileSystem::ReadExact(FileHandle file, void* buffer, std::size_t count) {
  if (ReadUpTo(file, buffer, count) != count) RaiseFileError(kEndOfFile);
}

std::size_t FakeFileSystem::ReadUpTo(FileHandle file, void* buffer, std::size_t count) {
  OpenFile& open = Find(file);
  const Bytes& bytes = files.at(open.name);
  // A seek may go past the end; without this the subtraction below would wrap.
  if (open.position >= bytes.size()) return 0;
  const std::size_t got = std::min<std::uint64_t>(count, bytes.size() - open.position);
  std::memcpy(buffer, bytes.data() + open.position, got);
  open.position += got;
  return got;
}

void FakeFileSystem::Write(FileHandle file, const void* buffer, std::size_t count) {
  OpenFile& open = Find(file);
  Bytes& bytes = files.at(open.name);
  ++writeCalls_;
  // Four bytes at 20 in a sixteen-byte file make it 24 long.
  if (bytes.size() < open.position + count) bytes.resize(open.position + count);  // a gap reads zero
  std::memcpy(bytes.data() + open.position, buffer, count);
  open.position += count;
}

void FakeFileSystem::Close(FileHandle file) {
  // Raises on a handle already closed, which erase would ignore.
  Find(file);
  open_.erase(file);
}

bool FakeFileSystem::CopyWholeFile(const std::string& from, const std::string& to) {
  if (copyFailsTo.count(to) != 0 || files.count(from) == 0) return false;
  files[to] = files[from];
  return true;
}

bool FakeFileSystem::RemoveFile(const std::string& name) {
  if (removeFails.count(name) != 0) return false;
  return files.erase(name) != 0;
}

std::optional<std::uint64_t> FakeFileSystem::FileSize(const std::string& name) {
  const auto found = files.find(name);
  if (found == files.end()) return std::nullopt;
  return found->second.size();
}
