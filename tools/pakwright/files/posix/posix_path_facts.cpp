/*
 * Finds out what a path leads to and whether a new file could take its place, without writing
 * anything. LookAt follows links one at a time with lstat until it meets something that is not a
 * link, or nothing at all. ReplaceProblem starts from the resulting kind and file and asks the
 * system about access rights.
 */
#include "files/path_facts.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "refusal.h"

namespace fs = std::filesystem;

namespace {

// As the system stops following links itself.
constexpr int kMostLinks = 40;

// A bare name such as "fix.exe" has an empty parent, which stands for the current folder.
std::string FolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

std::string LinkTarget(const std::string& link) {
  std::vector<char> target(256);
  for (;;) {
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length < 0) throw Refusal("cannot look at " + link + ": " + std::strerror(errno));
    const auto got = static_cast<std::size_t>(length);
    // readlink cuts a long target silently, so a completely full buffer may be incomplete: a
    // target of 256 bytes or more is read again with 512.
    if (got < target.size()) return std::string(target.data(), got);
    target.resize(target.size() * 2);
  }
}

}  // namespace

PathFacts LookAt(const std::string& path) {
  PathFacts facts;
  facts.file = path;
  bool normalised = false;
  for (int links = 0;; ++links) {
    struct stat status {};
    if (::lstat(facts.file.c_str(), &status) != 0) {
      if (errno != ENOENT && errno != ENOTDIR) throw Refusal("cannot look at " + path + ": " + std::strerror(errno));
      // A name not there yet, or under folders not there yet, which are
      // made for it: "new/../fix.exe" is then fix.exe.
      std::error_code error;
      const std::string made = fs::weakly_canonical(facts.file, error).string();
      // Returns once the name has no more to normalise. Otherwise the rewritten name is looked at
      // again, since it may exist although the first spelling did not resolve; normalised limits
      // this to one rewrite.
      if (normalised || error || made == fs::absolute(facts.file, error)) return facts;
      normalised = true;
      facts.file = made;
      continue;
    }
    if (S_ISLNK(status.st_mode)) {
      if (links == kMostLinks) throw Refusal("cannot look at " + path + ": " + std::strerror(ELOOP));
      const fs::path target = LinkTarget(facts.file);
      // A relative target counts from the link's own folder: "a/l" pointing to "../b" becomes
      // "a/../b".
      facts.file = target.is_absolute() ? target.string() : (fs::path(FolderOf(facts.file)) / target).string();
      continue;
    }
    facts.identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    if (S_ISREG(status.st_mode)) {
      facts.kind = PathKind::File;
      facts.size = static_cast<std::uint64_t>(status.st_size);
      facts.names = static_cast<std::uint64_t>(status.st_nlink);
      constexpr std::int64_t kBillion = 1000000000;
      // Seconds and nanoseconds joined in one number: 2 s and 5 ns give 2000000005.
      facts.stamp = {status.st_mtim.tv_sec * kBillion + status.st_mtim.tv_nsec,
                     status.st_ctim.tv_sec * kBillion + status.st_ctim.tv_nsec};
    } else if (S_ISDIR(status.st_mode)) {
      facts.kind = PathKind::Folder;
    } else {
      facts.kind = PathKind::Device;
      facts.deviceKind = S_ISFIFO(status.st_mode) ? "a FIFO" : S_ISSOCK(status.st_mode) ? "a socket" : "a device";
    }
    return facts;
  }
}

std::optional<std::string> ReplaceProblem(const PathFacts& facts) {
  // Read-only, immutable, or on a read-only file system: what the owner
  // keeps from being changed is not replaced either.
  if (facts.kind == PathKind::File && ::access(facts.file.c_str(), W_OK) != 0) return std::strerror(errno);
  // The nearest folder there is: the file's own, or the one the missing
  // folders are made in.
  std::string folder = FolderOf(facts.file);
  struct stat status {};
  // Climbs while folders are missing, from "a/b" to "a" to ".". "." and "/" are their own
  // FolderOf, which ends the climb; with no folder to judge, no problem is reported.
  while (::stat(folder.c_str(), &status) != 0) {
    const std::string outer = FolderOf(folder);
    if ((errno != ENOENT && errno != ENOTDIR) || outer == folder) return std::nullopt;
    folder = outer;
  }
  if (!S_ISDIR(status.st_mode)) return folder + " is a file, not a folder";
  // Creating a name in a folder takes both write and search permission.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return "the folder " + folder + " cannot be written in (" + std::strerror(errno) + ")";
  }
  return std::nullopt;
}
