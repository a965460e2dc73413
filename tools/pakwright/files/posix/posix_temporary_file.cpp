#include "files/temporary_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "refusal.h"

namespace fs = std::filesystem;

namespace {

std::string Reason() { return std::strerror(errno); }

}  // namespace

std::string WriteTemporaryBeside(const std::string& path, ByteSpan bytes, bool program) {
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) throw Refusal("cannot write " + path + ": " + Reason());
  const auto fail = [&](const std::string& reason) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw Refusal("cannot write " + path + ": " + reason);
  };
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) fail(Reason());
    done += static_cast<std::size_t>(put);
  }
  // mkstemp makes the file private; give it the mode a new file of its
  // kind would have.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t mode = program ? 0777 : 0666;
  if (::fchmod(fd, mode & ~mask) != 0 || ::fsync(fd) != 0) fail(Reason());
  if (::close(fd) != 0) {
    const std::string reason = Reason();
    ::unlink(temporary.c_str());
    throw Refusal("cannot write " + path + ": " + reason);
  }
  return temporary;
}

std::optional<std::string> RenameTemporary(const std::string& temporary, const std::string& path) {
  if (std::rename(temporary.c_str(), path.c_str()) != 0) return Reason();
  return std::nullopt;
}

void RemoveTemporary(const std::string& temporary) { ::unlink(temporary.c_str()); }
