/*
 * Keeps files as byte vectors in a map by name and gives out numbered handles to them. A handle
 * holds only a name and a position of its own, so several can be open on one file and each call
 * looks the bytes up afresh. Reads go through Take, growth through Resize, and failures are raised
 * as file error codes, except that copying and removing answer false.
 */
#include "patch/memory_file_routines.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// The system's code for a handle that is not open (ERROR_INVALID_HANDLE).
constexpr int kInvalidHandle = 6;
// The system's code for a full disk (ERROR_DISK_FULL), where no short
// write stands between the routine and the system.
constexpr int kNoRoomLeft = 112;

// Memory that cannot be had is this file system's full disk.
void Resize(MemoryFileRoutines::Bytes& bytes, std::uint64_t size, int fullDisk) {
  // Callers compare size with max_size first, so the cast to size_t loses nothing. The caller
  // picks the code, as Write and SetLength report a full disk differently.
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    RaiseFileError(fullDisk);
  } catch (const std::length_error&) {
    RaiseFileError(fullDisk);
  }
}

}  // namespace

bool MemoryFileRoutines::IsOpen(const std::string& name) const {
  return std::any_of(open_.begin(), open_.end(), [&](const auto& entry) { return entry.second.name == name; });
}

MemoryFileRoutines::OpenFile& MemoryFileRoutines::Find(FileHandle file) {
  const auto found = open_.find(file);
  if (found == open_.end()) RaiseFileError(kInvalidHandle);
  return found->second;
}

const std::string& MemoryFileRoutines::NameOf(FileHandle file) const {
  const auto found = open_.find(file);
  if (found == open_.end()) RaiseFileError(kInvalidHandle);
  return found->second.name;
}

FileHandle MemoryFileRoutines::Open(const std::string& name) {
  if (files.count(name) == 0) RaiseFileError(kFileNotFound);
  // Handle numbers only count up, so a closed handle does not come to mean a file opened later.
  open_[next_] = {name, 0};
  return next_++;
}

void MemoryFileRoutines::Seek(FileHandle file, std::uint64_t position) { Find(file).position = position; }

void MemoryFileRoutines::ReadExact(FileHandle file, void* buffer, std::size_t count) {
  // On a short read the bytes that were there are already in buffer and the position has moved
  // past them.
  if (Take(Find(file), buffer, count) != count) RaiseFileError(kEndOfFile);
}

std::size_t MemoryFileRoutines::ReadUpTo(FileHandle file, void* buffer, std::size_t count) {
  return Take(Find(file), buffer, count);
}

std::size_t MemoryFileRoutines::Take(OpenFile& open, void* buffer, std::size_t count) {
  const Bytes& bytes = files.at(open.name);
  // A seek may have gone behind the end; without this test the subtraction below would wrap to a
  // huge count.
  if (open.position >= bytes.size()) return 0;
  const std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(count, bytes.size() - open.position));
  if (got > 0) std::memcpy(buffer, bytes.data() + open.position, got);
  open.position += got;
  return got;
}

void MemoryFileRoutines::Write(FileHandle file, const void* buffer, std::size_t count) {
  OpenFile& open = Find(file);
  Bytes& bytes = files.at(open.name);
  // Memory that cannot be had is this file system's full disk.
  if (open.position > bytes.max_size() || count > bytes.max_size() - open.position) RaiseFileError(kDiskFull);
  // The test above rules out a wrap here. Writing 4 bytes at position 10 of a 6-byte file gives
  // end 14: the file grows to 14 and bytes 6 to 9 are zero.
  const std::uint64_t end = open.position + count;
  // Grows only: a write inside the file leaves the bytes behind it alone.
  if (bytes.size() < end) Resize(bytes, end, kDiskFull);
  if (count > 0) std::memcpy(bytes.data() + open.position, buffer, count);
  open.position = end;
}

std::uint64_t MemoryFileRoutines::Length(FileHandle file) { return files.at(NameOf(file)).size(); }

void MemoryFileRoutines::SetLength(FileHandle file, std::uint64_t length) {
  Bytes& bytes = files.at(NameOf(file));
  if (length > bytes.max_size()) RaiseFileError(kNoRoomLeft);
  // Positions stay as they are, so a handle left behind a shorter end reads nothing until it seeks
  // back.
  Resize(bytes, length, kNoRoomLeft);
}

void MemoryFileRoutines::Close(FileHandle file) {
  // Called for its check alone: erase would pass over an unknown handle in silence.
  Find(file);
  open_.erase(file);
}

bool MemoryFileRoutines::CopyWholeFile(const std::string& from, const std::string& to) {
  const auto source = files.find(from);
  // A file cannot be copied onto itself, nor onto one that is open.
  if (source == files.end() || from == to || IsOpen(to)) return false;
  try {
    // The copy is complete before the map is touched, so running out of memory leaves an existing
    // file under to unchanged.
    Bytes copy = source->second;
    files[to] = std::move(copy);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool MemoryFileRoutines::RemoveFile(const std::string& name) {
  if (IsOpen(name)) return false;
  return files.erase(name) != 0;
}

bool MemoryFileRoutines::FileExists(const std::string& name) { return files.count(name) != 0; }

std::optional<std::uint64_t> MemoryFileRoutines::FileSize(const std::string& name) {
  const auto found = files.find(name);
  // A missing file gives nothing, which keeps it apart from an empty one of size 0.
  if (found == files.end()) return std::nullopt;
  return found->second.size();
}
