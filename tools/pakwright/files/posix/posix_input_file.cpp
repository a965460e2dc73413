#include "files/input_file.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "refusal.h"

namespace {

[[noreturn]] void CannotRead(const std::string& path, const std::string& reason) {
  throw Refusal("cannot read " + path + ": " + reason);
}

[[noreturn]] void CannotRead(const std::string& path, int error) { CannotRead(path, std::strerror(error)); }

// A file mapped while pakwright works on it. Reading a page the file no
// longer has raises SIGBUS; the handler then puts zero pages in place of
// the rest of the mapping and marks it cut. The handler reads only the
// addresses and writes only the mark; the descriptor, the file's state and
// its owner are the main thread's.
struct Guard {
  volatile std::sig_atomic_t active;
  volatile std::sig_atomic_t cut;
  std::uintptr_t begin;
  std::uintptr_t end;
  void* mapping;
  std::size_t size;
  int fd;
  struct stat opened;
  const InputFile* file;
};
// A make maps two inputs at once; far fewer than this.
constexpr int kGuards = 16;
Guard guards[kGuards];
std::uintptr_t pageSize = 0;
struct sigaction before {};
bool installed = false;

void ZeroWhatWasCut(int /*signal*/, siginfo_t* info, void* /*context*/) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Guard& guard : guards) {
    if (!guard.active || at < guard.begin || at >= guard.end) continue;
    // mmap is a plain system call here, safe in a handler; the pages it
    // gives are fresh zeros.
    const std::uintptr_t page = at & ~(pageSize - 1);
    void* const zeros = ::mmap(reinterpret_cast<void*>(page), guard.end - page, PROT_READ,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) break;
    guard.cut = 1;
    return;
  }
  // Not a mapping of ours: the fault comes again as it would have, with
  // the handling there was before.
  ::sigaction(SIGBUS, &before, nullptr);
}

void Install() {
  installed = true;
  pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  struct sigaction action {};
  action.sa_sigaction = ZeroWhatWasCut;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &before);
}

bool SameContentState(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Closes the descriptor unless it is handed on.
struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path) {
  OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) CannotRead(path, errno);
  struct stat status {};
  if (::fstat(file.fd, &status) != 0) CannotRead(path, errno);
  if (S_ISDIR(status.st_mode)) CannotRead(path, EISDIR);
  if (S_ISREG(status.st_mode) && status.st_size > 0) {
    int slot = 0;
    while (slot < kGuards && guards[slot].active) ++slot;
    const auto size = static_cast<std::size_t>(status.st_size);
    void* const mapping =
        slot < kGuards ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.fd, 0) : MAP_FAILED;
    if (mapping != MAP_FAILED) {
      if (!installed) Install();
      Guard& guard = guards[slot];
      guard.begin = reinterpret_cast<std::uintptr_t>(mapping);
      guard.end = guard.begin + (size + pageSize - 1) / pageSize * pageSize;
      guard.mapping = mapping;
      guard.size = size;
      guard.fd = file.fd;
      guard.opened = status;
      guard.file = this;
      guard.cut = 0;
      std::atomic_signal_fence(std::memory_order_seq_cst);
      guard.active = 1;
      file.fd = -1;
      guard_ = slot;
      bytes_ = ByteSpan(static_cast<const std::uint8_t*>(mapping), size);
      return;
    }
  }
  // Not mappable: read it to its end.
  constexpr std::size_t kStep = 1 << 20;
  for (;;) {
    const std::size_t have = copy_.size();
    copy_.resize(have + kStep);
    const ssize_t got = ::read(file.fd, copy_.data() + have, kStep);
    if (got < 0 && errno == EINTR) {
      copy_.resize(have);
      continue;
    }
    if (got < 0) CannotRead(path, errno);
    copy_.resize(have + static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  if (S_ISREG(status.st_mode)) {
    // An empty file, or one the system would not map: read once, so only
    // its state after the reading is to be compared.
    struct stat after {};
    if (::fstat(file.fd, &after) != 0 || !SameContentState(status, after) ||
        copy_.size() != static_cast<std::size_t>(status.st_size)) {
      CannotRead(path, "it changed while it was read");
    }
  }
  bytes_ = ByteSpan(copy_.data(), copy_.size());
}

InputFile::~InputFile() {
  if (guard_ < 0) return;
  Guard& guard = guards[guard_];
  guard.active = 0;
  ::munmap(guard.mapping, guard.size);
  ::close(guard.fd);
}

void InputFile::RefuseIfChanged() const {
  if (guard_ < 0) return;
  const Guard& guard = guards[guard_];
  struct stat now {};
  if (guard.cut || ::fstat(guard.fd, &now) != 0 || !SameContentState(guard.opened, now)) {
    CannotRead(path_, "it changed while it was read");
  }
}

void RefuseChangedInputs() {
  for (const Guard& guard : guards) {
    if (guard.active) guard.file->RefuseIfChanged();
  }
}
