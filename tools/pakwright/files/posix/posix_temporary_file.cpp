#include "files/temporary_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "files/interrupt_cleanup.h"

namespace fs = std::filesystem;

namespace {

std::string FolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

[[noreturn]] void CannotWrite(const std::string& path, int error) {
  const std::string reason = std::strerror(error);
  const std::string message = "cannot write " + path + ": " + reason;
  if (error == ENOSPC || error == EDQUOT) throw NoRoomRefusal(message, reason);
  throw Refusal(message);
}

// A new, empty file of our own beside path, marked for removal on an
// interrupt; its name comes back in temporary.
int MakeTemporary(const std::string& path, std::string& temporary) {
  temporary = (fs::path(FolderOf(path)) / ("." + fs::path(path).filename().string() + ".XXXXXX")).string();
  // Held, so that the file is never there unmarked.
  const InterruptsHeld held;
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) CannotWrite(path, errno);
  MarkForRemovalOnInterrupt(temporary, false);
  return fd;
}

// Ends a temporary that failed: the descriptor closed, the file gone.
[[noreturn]] void Abandon(int fd, const std::string& temporary, const std::string& path, int error) {
  ::close(fd);
  RemoveTemporary(temporary);
  CannotWrite(path, error);
}

void WriteAll(int fd, const std::uint8_t* bytes, std::size_t size, const std::string& temporary,
              const std::string& path) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t put = ::write(fd, bytes + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) Abandon(fd, temporary, path, put < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(put);
  }
}

bool SameContentState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Copies from's bytes from where it stands to its end; false when the
// system has no copy of its own between these two files.
bool CopyInTheSystem(int from, int to, const std::string& temporary, const std::string& path) {
  bool first = true;
  for (;;) {
    const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, std::size_t{1} << 30, 0);
    if (copied == 0) return true;
    if (copied < 0) {
      if (errno == EINTR) continue;
      if (first && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM)) {
        return false;
      }
      Abandon(to, temporary, path, errno);
    }
    first = false;
  }
}

void CopyByReading(int from, int to, const std::string& fromName, const std::string& temporary,
                   const std::string& path) {
  std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(to);
      RemoveTemporary(temporary);
      throw Refusal("cannot read " + fromName + ": " + std::strerror(error));
    }
    if (got == 0) return;
    WriteAll(to, buffer.data(), static_cast<std::size_t>(got), temporary, path);
  }
}

// A name for a file kept aside that no file has yet.
std::string UnusedNameBeside(const std::string& path) {
  std::string name;
  const int fd = MakeTemporary(path, name);
  ::close(fd);
  RemoveTemporary(name);
  return name;
}

bool Unsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

}  // namespace

std::string WriteTemporaryBeside(const std::string& path, ByteSpan bytes, FileMode mode) {
  std::string temporary;
  const int fd = MakeTemporary(path, temporary);
  WriteAll(fd, bytes.data(), bytes.size(), temporary, path);
  // mkstemp makes the file private; give it the mode a new file of its
  // kind would have.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t bits = mode == FileMode::Program ? 0777 : 0666;
  if (::fchmod(fd, bits & ~mask) != 0 || ::fsync(fd) != 0) Abandon(fd, temporary, path, errno);
  if (::close(fd) != 0) {
    const int error = errno;
    RemoveTemporary(temporary);
    CannotWrite(path, error);
  }
  return temporary;
}

std::string CopyToTemporaryBeside(const std::string& path, const std::string& from) {
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) throw Refusal("cannot read " + from + ": " + std::strerror(errno));
  struct stat before {};
  if (::fstat(source, &before) != 0 || !S_ISREG(before.st_mode)) {
    const int error = errno;
    ::close(source);
    throw Refusal("cannot read " + from + ": " + (S_ISREG(before.st_mode) ? std::strerror(error) : "it is not a file"));
  }
  std::string temporary;
  int fd = -1;
  try {
    fd = MakeTemporary(path, temporary);
    if (!CopyInTheSystem(source, fd, temporary, path)) {
      if (::lseek(source, 0, SEEK_SET) != 0 || ::lseek(fd, 0, SEEK_SET) != 0 || ::ftruncate(fd, 0) != 0) {
        Abandon(fd, temporary, path, errno);
      }
      CopyByReading(source, fd, from, temporary, path);
    }
  } catch (...) {
    ::close(source);
    throw;
  }
  struct stat after {};
  const bool unchanged = ::fstat(source, &after) == 0 && SameContentState(before, after) &&
                         ::lseek(fd, 0, SEEK_CUR) == before.st_size;
  ::close(source);
  if (!unchanged) {
    ::close(fd);
    RemoveTemporary(temporary);
    throw Refusal("cannot read " + from + ": it changed while it was read");
  }
  // Owner first: a change of owner takes away the set-user and set-group
  // bits. Where the owner cannot be kept, the copy is ours: without those
  // bits, and with ours to read and write it.
  const bool owned = ::fchown(fd, before.st_uid, before.st_gid) == 0;
  const mode_t bits = owned ? before.st_mode & 07777 : (before.st_mode & 0777) | S_IRUSR | S_IWUSR;
  if (::fchmod(fd, bits) != 0) Abandon(fd, temporary, path, errno);
  if (::close(fd) != 0) {
    const int error = errno;
    RemoveTemporary(temporary);
    CannotWrite(path, error);
  }
  return temporary;
}

Renamed RenameTemporary(const std::string& temporary, const std::string& path) {
  Renamed renamed;
  const auto fail = [&](int error) {
    renamed.failure = std::strerror(error);
    return renamed;
  };
  // What the copy's changes wrote must be on the disk before it has the name.
  const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  const bool synced = ::fsync(fd) == 0;
  const int syncError = errno;
  ::close(fd);
  if (!synced) return fail(syncError);

  struct stat status {};
  const bool there = ::lstat(path.c_str(), &status) == 0;
  if (!there) {
    // New: it must stay new; a file made there meanwhile is not replaced unseen.
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
      UnmarkForRemovalOnInterrupt(temporary);
      return renamed;
    }
    if (errno == EEXIST) return RenameTemporary(temporary, path);
    if (!Unsupported(errno)) return fail(errno);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) return fail(errno);
    UnmarkForRemovalOnInterrupt(temporary);
    return renamed;
  }
  // Only a file is replaced, even one that has become something else
  // since it was checked.
  if (!S_ISREG(status.st_mode)) return fail(S_ISDIR(status.st_mode) ? EISDIR : EEXIST);
  // Swapped: the old file now has the temporary name, marked as it was.
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
    renamed.kept = temporary;
    return renamed;
  }
  if (!Unsupported(errno)) return fail(errno);
  // A file system without the swap: the old file gets a second name first,
  // then the new one replaces it in one step.
  std::string kept = UnusedNameBeside(path);
  MarkForRemovalOnInterrupt(kept, false);
  if (::link(path.c_str(), kept.c_str()) == 0) {
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
      const int error = errno;
      RemoveTemporary(kept);
      return fail(error);
    }
  } else {
    // Nor hard links: the old file steps aside first, for a moment in
    // which the name is missing.
    if (std::rename(path.c_str(), kept.c_str()) != 0) {
      const int error = errno;
      UnmarkForRemovalOnInterrupt(kept);
      return fail(error);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
      const int error = errno;
      std::rename(kept.c_str(), path.c_str());
      UnmarkForRemovalOnInterrupt(kept);
      return fail(error);
    }
  }
  UnmarkForRemovalOnInterrupt(temporary);
  renamed.kept = kept;
  return renamed;
}

bool PutBack(const Renamed& renamed, const std::string& path) {
  if (renamed.kept.empty()) return ::unlink(path.c_str()) == 0;
  if (std::rename(renamed.kept.c_str(), path.c_str()) != 0) return false;
  UnmarkForRemovalOnInterrupt(renamed.kept);
  return true;
}

void RemoveTemporary(const std::string& temporary) {
  ::unlink(temporary.c_str());
  UnmarkForRemovalOnInterrupt(temporary);
}
