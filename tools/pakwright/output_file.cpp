/*
 * Reads a file into memory, and replaces a file through a temporary one beside it. Each system
 * call that fails while writing ends in a Refusal, and the target's name changes hands only in the
 * last step, the rename.
 */
#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "refusal.h"

namespace {

std::string Reason() { return std::strerror(errno); }

}  // namespace

Bytes ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Refusal("cannot read " + path + ": " + Reason());
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Refusal("cannot read " + path + ": " + Reason());
  return bytes;
}

void WriteWholeFile(const std::string& path, ByteSpan bytes) {
  const std::filesystem::path target(path);
  // A bare name gets "." as its folder. The temporary must share the target's folder because a
  // rename cannot cross file systems: out/fix.exe is written first as out/.fix.exe.XXXXXX, the X's
  // filled in by mkstemp.
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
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
    // A signal is no failure, so the same bytes are tried again; a short write just moves done
    // forward.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) fail(Reason());
    done += static_cast<std::size_t>(put);
  }
  // mkstemp makes the file private; give it the usual mode.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0777 & ~mask) != 0 || ::fsync(fd) != 0) fail(Reason());
  if (::close(fd) != 0) {
    ::unlink(temporary.c_str());
    throw Refusal("cannot write " + path + ": " + Reason());
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    // Taken before unlink, which may change errno.
    const std::string reason = Reason();
    ::unlink(temporary.c_str());
    throw Refusal("cannot write " + path + ": " + reason);
  }
}
