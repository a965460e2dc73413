#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "input_file.h"
#include "refusal.h"

namespace fs = std::filesystem;

namespace {

std::string Reason() { return std::strerror(errno); }

// Writes bytes to a new temporary file beside path and returns its name.
std::string WriteTemporary(const std::string& path, ByteSpan bytes, OutputFiles::Kind kind) {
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
  const mode_t mode = kind == OutputFiles::Kind::Program ? 0777 : 0666;
  if (::fchmod(fd, mode & ~mask) != 0 || ::fsync(fd) != 0) fail(Reason());
  if (::close(fd) != 0) {
    const std::string reason = Reason();
    ::unlink(temporary.c_str());
    throw Refusal("cannot write " + path + ": " + reason);
  }
  return temporary;
}

}  // namespace

OutputFiles::~OutputFiles() {
  for (const Staged& file : staged_) ::unlink(file.temporary.c_str());
  // Innermost first; a folder that is not empty (someone else's file) stays.
  for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder) {
    std::error_code ignored;
    fs::remove(*folder, ignored);
  }
}

void OutputFiles::MakeFolders(const fs::path& folder) {
  std::vector<fs::path> missing;
  std::error_code error;
  for (fs::path at = folder; !at.empty() && !fs::exists(at, error); at = at.parent_path()) {
    missing.insert(missing.begin(), at);
    if (at == at.parent_path()) break;
  }
  for (const fs::path& at : missing) {
    if (!fs::create_directory(at, error)) {
      if (error) throw Refusal("cannot make the folder " + at.string() + ": " + error.message());
      continue;  // made in the meantime by someone else: not ours to remove
    }
    madeFolders_.push_back(at);
  }
}

void OutputFiles::Stage(const std::string& path, ByteSpan bytes, Kind kind) {
  const fs::path target(path);
  if (target.has_parent_path()) MakeFolders(target.parent_path());
  staged_.push_back({path, WriteTemporary(path, bytes, kind)});
}

void OutputFiles::Commit() {
  for (std::size_t i = 0; i < staged_.size(); ++i) {
    if (std::rename(staged_[i].temporary.c_str(), staged_[i].path.c_str()) != 0) {
      const std::string reason = Reason();
      staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(i));
      throw Refusal("cannot write " + staged_.front().path + ": " + reason);
    }
  }
  staged_.clear();
  madeFolders_.clear();
}

void WriteWholeFile(const std::string& path, ByteSpan bytes) {
  OutputFiles output;
  output.Stage(path, bytes);
  output.Commit();
}

Bytes ReadWholeFile(const std::string& path) {
  const InputFile file(path);
  return Bytes(file.Bytes().begin(), file.Bytes().end());
}

void RefuseWritingOverInputs(const std::string& output, std::initializer_list<std::string> inputs,
                             const std::string& what) {
  for (const std::string& input : inputs) {
    std::error_code error;
    if (!input.empty() && fs::equivalent(output, input, error)) {
      throw Refusal(output + " is " + input + " itself: " + what + " would replace it");
    }
  }
}
