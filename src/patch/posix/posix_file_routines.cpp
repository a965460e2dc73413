// File routines over POSIX calls, for the native build's tools and tests.
// Open failures carry the Windows code of the same cause, so messages read
// the same on both systems.

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "patch/file_routines.h"

#include "patch/posix/posix_error_code.h"

int PosixErrorCode(int error) {
  switch (error) {
    case ENOENT: return kFileNotFound;
    case EACCES:
    case EROFS: return kFileAccessDenied;
    case EMFILE: return kTooManyOpenFiles;
    case ENOSPC: return kDiskFull;
    default: return error;
  }
}

namespace {

int Descriptor(FileHandle file) { return static_cast<int>(file); }

// open_ lists what Open gave out, so CloseAll can close files a failed handler left behind.
// CopyWholeFile opens its own descriptors outside that list and answers false instead of raising a
// FileError.
class PosixFileRoutines final : public FileRoutines {
 public:
  FileHandle Open(const std::string& name) override {
    // Room is made before the file is opened: were push_back to fail for memory afterwards, the
    // descriptor would be open but on no list.
    open_.reserve(open_.size() + 1);
    int fd;
    // Opened for reading and writing, so a file the user may not write fails here. A call cut
    // short by a signal is repeated.
    do fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) RaiseFileError(PosixErrorCode(errno));
    open_.push_back(fd);
    return fd;
  }

  void Seek(FileHandle file, std::uint64_t position) override {
    if (::lseek(Descriptor(file), static_cast<off_t>(position), SEEK_SET) < 0) {
      RaiseFileError(PosixErrorCode(errno));
    }
  }

  void ReadExact(FileHandle file, void* buffer, std::size_t count) override {
    if (ReadUpTo(file, buffer, count) != count) RaiseFileError(kEndOfFile);
  }

  // Repeats short reads until count is reached, so fewer bytes than asked for means the file has
  // ended. FindPayload and Refill take 0 as the end.
  std::size_t ReadUpTo(FileHandle file, void* buffer, std::size_t count) override {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
      const ssize_t got = ::read(Descriptor(file), bytes + done, count - done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) RaiseFileError(kEndOfFile);
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  void Write(FileHandle file, const void* buffer, std::size_t count) override {
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
      const ssize_t put = ::write(Descriptor(file), bytes + done, count - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) RaiseFileError(kDiskFull);
      done += static_cast<std::size_t>(put);
    }
  }

  std::uint64_t Length(FileHandle file) override {
    struct stat info {};
    if (::fstat(Descriptor(file), &info) != 0) RaiseFileError(PosixErrorCode(errno));
    return static_cast<std::uint64_t>(info.st_size);
  }

  void SetLength(FileHandle file, std::uint64_t length) override {
    int result;
    // The file position stays where it was; a longer length is filled with zeros.
    do result = ::ftruncate(Descriptor(file), static_cast<off_t>(length));
    while (result != 0 && errno == EINTR);
    if (result != 0) RaiseFileError(PosixErrorCode(errno));
  }

  void Close(FileHandle file) override {
    // The descriptor is gone whatever close answers.
    open_.erase(std::remove(open_.begin(), open_.end(), Descriptor(file)), open_.end());
    // The handle is already off the list, so when this raises CloseAll will not close the same
    // number a second time.
    if (::close(Descriptor(file)) != 0 && errno != EINTR) RaiseFileError(PosixErrorCode(errno));
  }

  void CloseAll() override {
    // Results are ignored, so nothing is raised and one failing close does not keep the others
    // open.
    for (const int fd : open_) ::close(fd);
    open_.clear();
  }

  bool CopyWholeFile(const std::string& from, const std::string& to) override {
    std::vector<char> buffer(1 << 20);
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return false;
    struct stat info {};
    // Checked before the destination is opened, because O_TRUNC would empty it for a source that
    // is no regular file.
    if (::fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(source);
      return false;
    }
    // Up to here an existing destination is untouched; from here on it is
    // cut or made anew, so a failure removes what stands there.
    const int destination =
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 07777);
    if (destination < 0) {
      ::close(source);
      return false;
    }
    bool ok = true;
    for (;;) {
      const ssize_t got = ::read(source, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) ok = false;
      if (got <= 0) break;
      for (ssize_t done = 0; ok && done < got;) {
        const ssize_t put = ::write(destination, buffer.data() + done, static_cast<std::size_t>(got - done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) ok = false;
        else done += put;
      }
      if (!ok) break;
    }
    ::close(source);
    // Some systems report a failed write first at close, so its answer counts too.
    if (::close(destination) != 0) ok = false;
    // A cut-off copy must not be taken for a whole one later.
    if (!ok) ::unlink(to.c_str());
    return ok;
  }

  bool RemoveFile(const std::string& name) override { return ::unlink(name.c_str()) == 0; }

  bool FileExists(const std::string& name) override { return FileSize(name).has_value(); }

  std::optional<std::uint64_t> FileSize(const std::string& name) override {
    struct stat info {};
    // A directory counts as no file, so FileExists says false for it.
    if (::stat(name.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
  }

  std::string ProgramPath() override {
    std::vector<char> path(PATH_MAX);
    // readlink adds no closing zero, so the string is built from the length it returns; a failure
    // gives an empty path.
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0) return {};
    return std::string(path.data(), static_cast<std::size_t>(length));
  }

 private:
  // The descriptors Open gave out and Close has not taken back.
  std::vector<int> open_;
};

}  // namespace

FileRoutines& SystemFileRoutines() {
  // Made at the first call and shared by later ones, so they use the same open_ list.
  static PosixFileRoutines routines;
  return routines;
}
