#pragma once
// What a path names, as pakwright looks before it reads or writes: the
// kind of thing there, the file a symbolic link leads to, and which file
// it is. Two names are the same file when their identities are equal,
// whatever the names (hard links, links, "a/../b"). The looking is the
// system's: posix/posix_path_facts.cpp (a Windows side takes the volume
// serial number and the file index for the identity).

#include <cstdint>
#include <optional>
#include <string>

enum class PathKind {
  Missing,  // nothing there yet (its folder may be missing too)
  File,     // a regular file
  Folder,
  Device,   // a device node, FIFO or socket: never replaced by a file
};

struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// When a file's bytes (or its facts) last changed, in the system's units:
// equal stamps of one file mean nothing wrote it in between.
struct FileStamp {
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct PathFacts {
  PathKind kind = PathKind::Missing;
  // The path the bytes go to: the given one, or where its symbolic links
  // lead (a link is followed, and kept).
  std::string file;
  FileIdentity identity;           // of what is there, unless Missing
  std::uint64_t size = 0;          // a File's
  std::uint64_t names = 1;         // a File's hard links
  FileStamp stamp;                 // a File's
  std::string deviceKind;          // a Device's: "a device", "a FIFO", "a socket"
};

// Follows the path's symbolic links to what they name. Refuses (Refusal,
// naming the path and the system's reason) a loop of links or a path that
// cannot be looked at.
PathFacts LookAt(const std::string& path);

// Why no whole new file can take the name facts.file, checked before
// anything is written: an existing file that may not be written, or a
// folder that exists and may not be written in. Nothing when it can.
std::optional<std::string> ReplaceProblem(const PathFacts& facts);
