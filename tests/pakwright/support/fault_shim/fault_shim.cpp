// A fault injected into the real pakwright at the n-th call of one system
// routine, loaded with LD_PRELOAD: the tests name the call, its number and
// what happens then, and the same input gives the same fault every run,
// with no timing involved.
//
//   FORM_FAULT=CALL:N:ACTION[,CALL:N:ACTION...]
//
// CALL is write (to any file other than standard input, output and error),
// copy_file_range, rename (rename, renameat and renameat2 alike), link or
// mmap (of a file). ACTION is
//   KILL, INT, TERM, HUP   that signal, raised at the call;
//   an errno name          the call fails with it (EPERM, EIO, ENOSPC,
//                          EXDEV, EINVAL);
//   truncate=PATH          PATH is cut to nothing, then the call goes on.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Fault {
  std::string call;
  long at = 0;
  std::string action;
  long seen = 0;
};

std::vector<Fault>& TheFaults() {
  static std::vector<Fault> faults = [] {
    std::vector<Fault> parsed;
    const char* text = std::getenv("FORM_FAULT");
    for (std::string rest = text ? text : ""; !rest.empty();) {
      const std::size_t end = rest.find(',');
      const std::string spec = rest.substr(0, end);
      rest = end == std::string::npos ? "" : rest.substr(end + 1);
      const std::size_t first = spec.find(':');
      const std::size_t second = spec.find(':', first + 1);
      if (first == std::string::npos || second == std::string::npos) continue;
      Fault fault;
      fault.call = spec.substr(0, first);
      fault.at = std::strtol(spec.substr(first + 1, second - first - 1).c_str(), nullptr, 10);
      fault.action = spec.substr(second + 1);
      parsed.push_back(fault);
    }
    return parsed;
  }();
  return faults;
}

// Does what the fault says; whether the call is then to fail.
bool Act(Fault& fault) {
  static const struct {
    const char* name;
    int signal;
  } kSignals[] = {{"KILL", SIGKILL}, {"INT", SIGINT}, {"TERM", SIGTERM}, {"HUP", SIGHUP}};
  for (const auto& [name, signal] : kSignals) {
    if (fault.action == name) {
      std::raise(signal);
      return false;  // a signal that was handled lets the call go on
    }
  }
  if (fault.action.rfind("truncate=", 0) == 0) {
    if (::truncate(fault.action.c_str() + 9, 0) != 0) std::perror("fault_shim: truncate");
    return false;
  }
  static const struct {
    const char* name;
    int code;
  } kErrors[] = {{"EPERM", EPERM}, {"EIO", EIO}, {"ENOSPC", ENOSPC}, {"EXDEV", EXDEV}, {"EINVAL", EINVAL}};
  for (const auto& [name, code] : kErrors) {
    if (fault.action == name) {
      errno = code;
      return true;
    }
  }
  std::fprintf(stderr, "fault_shim: unknown action %s\n", fault.action.c_str());
  std::abort();
}

// Whether the call is to fail, with errno set; signals and cuts happen
// as the call begins.
bool Strikes(const char* call) {
  bool fails = false;
  for (Fault& fault : TheFaults()) {
    if (fault.call == call && ++fault.seen == fault.at) fails = Act(fault) || fails;
  }
  return fails;
}

template <typename Function>
Function* Real(const char* name) {
  return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* bytes, size_t count) {
  static auto* const real = Real<ssize_t(int, const void*, size_t)>("write");
  if (fd > STDERR_FILENO && Strikes("write")) return -1;
  return real(fd, bytes, count);
}

ssize_t copy_file_range(int in, off_t* inAt, int out, off_t* outAt, size_t count, unsigned flags) {
  static auto* const real = Real<ssize_t(int, off_t*, int, off_t*, size_t, unsigned)>("copy_file_range");
  if (Strikes("copy_file_range")) return -1;
  return real(in, inAt, out, outAt, count, flags);
}

int rename(const char* from, const char* to) {
  static auto* const real = Real<int(const char*, const char*)>("rename");
  if (Strikes("rename")) return -1;
  return real(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  static auto* const real = Real<int(int, const char*, int, const char*)>("renameat");
  if (Strikes("rename")) return -1;
  return real(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  static auto* const real = Real<int(int, const char*, int, const char*, unsigned)>("renameat2");
  if (Strikes("rename")) return -1;
  return real(fromFolder, from, toFolder, to, flags);
}

int link(const char* from, const char* to) {
  static auto* const real = Real<int(const char*, const char*)>("link");
  if (Strikes("link")) return -1;
  return real(from, to);
}

void* mmap(void* at, size_t size, int protection, int flags, int fd, off_t offset) {
  static auto* const real = Real<void*(void*, size_t, int, int, int, off_t)>("mmap");
  if (fd >= 0 && Strikes("mmap")) return MAP_FAILED;
  return real(at, size, protection, flags, fd, offset);
}

}  // extern "C"
