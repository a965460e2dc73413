#include "files/input_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "refusal.h"

namespace {

[[noreturn]] void CannotRead(const std::string& path, int error) {
  throw Refusal("cannot read " + path + ": " + std::strerror(error));
}

}  // namespace

InputFile::InputFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) CannotRead(path, errno);
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    ::close(fd);
    CannotRead(path, error);
  }
  if (S_ISDIR(status.st_mode)) {
    ::close(fd);
    CannotRead(path, EISDIR);
  }
  if (S_ISREG(status.st_mode) && status.st_size > 0) {
    const auto size = static_cast<std::size_t>(status.st_size);
    void* const mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (mapping != MAP_FAILED) {
      ::close(fd);
      mapping_ = mapping;
      mappedSize_ = size;
      bytes_ = ByteSpan(static_cast<const std::uint8_t*>(mapping), size);
      return;
    }
  }
  // Not mappable: read it to its end.
  constexpr std::size_t kStep = 1 << 20;
  for (;;) {
    const std::size_t have = copy_.size();
    copy_.resize(have + kStep);
    const ssize_t got = ::read(fd, copy_.data() + have, kStep);
    if (got < 0 && errno == EINTR) {
      copy_.resize(have);
      continue;
    }
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      CannotRead(path, error);
    }
    copy_.resize(have + static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  ::close(fd);
  bytes_ = ByteSpan(copy_.data(), copy_.size());
}

InputFile::~InputFile() {
  if (mapping_ != nullptr) ::munmap(mapping_, mappedSize_);
}
