// diff-bench: pakwright diff on 12-16 MB files in both layouts, against
// reading both files once.
//
//   disjoint: the real `pakwright diff ORIGINAL MODIFIED -o PATCH.ips
//             --layout disjoint`, run as a program of its own: wall time,
//             and its peak memory beside the size of both files and of the
//             patch; goal at most 2x the read, and memory at most both
//             files plus what grows with the changes.
//   layered:  the same with the default layout: goal at most 1.5x the
//             disjoint time, and memory at most both files plus 64 MB; the
//             patch's size beside the disjoint one's.
//   read:     both files read whole into fresh memory, as a program that
//             holds them must.
//
// Usage: diff-bench [folder] [pakwright] [win32-build]  (default: the
// system's temporary folder, and the pakwright of this build). The files
// live in the page cache after the first round; each figure is the median
// of several rounds. With the win32 build's folder it then prints, case by
// case, diff and make of its pakwright.exe under Wine next to the Linux
// build's (windows_build_timing.h).

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "diff_cases.h"
#include "synced_file.h"
#include "windows_build_timing.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMegabyte = 1024 * 1024;

constexpr int kRounds = 7;

std::size_t ChangedBytes(const Case& c) {
  std::size_t changed = 0;
  for (std::size_t i = 0; i < c.modified.size(); ++i) changed += i >= c.original.size() || c.original[i] != c.modified[i];
  return changed;
}

// Reads a file whole into memory mapped afresh, as a new program would.
void ReadWhole(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  struct stat status {};
  ::fstat(fd, &status);
  const auto size = static_cast<std::size_t>(status.st_size);
  void* const memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::runtime_error("out of memory");
  for (std::size_t done = 0; done < size;) {
    const ssize_t got = ::read(fd, static_cast<char*>(memory) + done, size - done);
    if (got <= 0) throw std::runtime_error("cannot read " + path.string());
    done += static_cast<std::size_t>(got);
  }
  ::munmap(memory, size);
  ::close(fd);
}

struct Run {
  double seconds;
  long peakKilobytes;
};

// Runs pakwright diff once. The peak memory the system reports for a child
// counts the memory of the program that started it as it was when it
// started, so this runs in a small program of its own (--time-diff).
Run RunDiff(const std::string& pakwright, const fs::path& original, const fs::path& modified, const fs::path& patch,
            const std::string& layout) {
  const std::string a = original.string(), b = modified.string(), out = patch.string();
  char* argv[] = {const_cast<char*>(pakwright.c_str()), const_cast<char*>("diff"),         const_cast<char*>(a.c_str()),
                  const_cast<char*>(b.c_str()),         const_cast<char*>("-o"),           const_cast<char*>(out.c_str()),
                  const_cast<char*>("--layout"),        const_cast<char*>(layout.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  Run run{};
  run.seconds = Seconds([&] {
    if (posix_spawn(&pid, pakwright.c_str(), &actions, nullptr, argv, environ) != 0) {
      throw std::runtime_error("cannot start " + pakwright);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("pakwright diff failed");
    run.peakKilobytes = usage.ru_maxrss;
  });
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

// The rounds of pakwright diff, timed by this program started afresh.
std::vector<Run> TimeDiffs(const std::string& pakwright, const fs::path& original, const fs::path& modified,
                           const fs::path& patch, const std::string& layout) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string rounds = std::to_string(kRounds), a = original.string(), b = modified.string(),
                    out = patch.string();
  char* argv[] = {const_cast<char*>(self.c_str()),      const_cast<char*>("--time-diff"),
                  const_cast<char*>(pakwright.c_str()), const_cast<char*>(a.c_str()),
                  const_cast<char*>(b.c_str()),         const_cast<char*>(out.c_str()),
                  const_cast<char*>(rounds.c_str()),    const_cast<char*>(layout.c_str()),
                  nullptr};
  int pipe[2];
  if (::pipe(pipe) != 0) throw std::runtime_error("no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe[0]);
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ) != 0) throw std::runtime_error("cannot start");
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  std::string text;
  char chunk[4096];
  for (ssize_t got; (got = ::read(pipe[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(got));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("pakwright diff failed");
  std::vector<Run> runs;
  for (std::size_t at = 0; at < text.size();) {
    Run run{};
    int used = 0;
    if (std::sscanf(text.c_str() + at, "%lf %ld\n%n", &run.seconds, &run.peakKilobytes, &used) != 2) break;
    runs.push_back(run);
    at += static_cast<std::size_t>(used);
  }
  return runs;
}

// One layout's figures for a case.
struct Figures {
  double ms;
  double peakMb;
  std::uintmax_t patch;
};

Figures Measure(const std::string& pakwright, const fs::path& original, const fs::path& modified,
                const fs::path& patch, const std::string& layout) {
  std::vector<double> times;
  long peak = 0;
  for (const Run& run : TimeDiffs(pakwright, original, modified, patch, layout)) {
    times.push_back(run.seconds);
    peak = std::max(peak, run.peakKilobytes);
  }
  return {Median(times) * 1e3, static_cast<double>(peak) / 1024.0, fs::file_size(patch)};
}

// Each case's diff and make, Linux and Windows under Wine; the ratios
// whole, and beyond what Wine takes to start a program.
void PrintUnderWine(const std::vector<std::pair<const char*, BuildTimes>>& rows, double wineStart) {
  std::printf("\npakwright.exe under Wine next to the Linux build (Wine starts a program in %.1f ms)\n",
              wineStart * 1e3);
  std::printf("%-40s %8s %8s %6s %6s %8s %8s %6s %6s\n", "case", "diff ms", "exe ms", "ratio", "beyond", "make ms",
              "exe ms", "ratio", "beyond");
  double worst = 0, worstBeyond = 0;
  for (const auto& [name, t] : rows) {
    const double diff = t.windowsDiff / t.linuxDiff, make = t.windowsMake / t.linuxMake;
    const double diffBeyond = (t.windowsDiff - wineStart) / t.linuxDiff;
    const double makeBeyond = (t.windowsMake - wineStart) / t.linuxMake;
    worst = std::max({worst, diff, make});
    worstBeyond = std::max({worstBeyond, diffBeyond, makeBeyond});
    std::printf("%-40s %8.1f %8.1f %5.2fx %5.2fx %8.1f %8.1f %5.2fx %5.2fx\n", name, t.linuxDiff * 1e3,
                t.windowsDiff * 1e3, diff, diffBeyond, t.linuxMake * 1e3, t.windowsMake * 1e3, make, makeBeyond);
  }
  std::printf("worst: %.2fx the Linux build, %.2fx beyond Wine's start (goal at most 1.5x)\n", worst, worstBeyond);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 8 && std::string(argv[1]) == "--time-diff") {
    for (int round = 0; round < std::atoi(argv[6]); ++round) {
      const Run run = RunDiff(argv[2], argv[3], argv[4], argv[5], argv[7]);
      std::printf("%.9f %ld\n", run.seconds, run.peakKilobytes);
    }
    return 0;
  }
  const fs::path folder = (argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path()) / "form-diff-bench";
  const std::string pakwright = argc > 2 ? argv[2] : PAKWRIGHT_PATH;
  const fs::path win32Build = argc > 3 ? fs::path(argv[3]) : fs::path();
  std::vector<std::pair<const char*, BuildTimes>> underWine;
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path original = folder / "original.bin", modified = folder / "modified.bin", patch = folder / "patch.ips";

  std::printf("%-43s %5s %5s %7s %7s | %-32s | %-39s\n", "", "", "", "", "", "disjoint", "layered");
  std::printf("%-43s %5s %5s %7s %7s | %7s %6s %7s %9s | %7s %6s %7s %9s %6s\n", "case", "A MB", "B MB", "changed",
              "read ms", "ms", "ratio", "peak MB", "patch", "ms", "time", "peak MB", "patch", "size");
  double worstRead = 0, worstTime = 0, worstPeak = 0;
  const double mb = static_cast<double>(kMegabyte);
  for (const Case& c : MakeCases()) {
    WriteSynced(original, c.original);
    WriteSynced(modified, c.modified);
    std::vector<double> reads;
    for (int round = 0; round < kRounds; ++round) {
      reads.push_back(Seconds([&] {
        ReadWhole(original);
        ReadWhole(modified);
      }));
    }
    const double read = Median(reads) * 1e3;
    const Figures disjoint = Measure(pakwright, original, modified, patch, "disjoint");
    const Figures layered = Measure(pakwright, original, modified, patch, "layered");
    const double files = static_cast<double>(c.original.size() + c.modified.size()) / mb;
    worstRead = std::max(worstRead, disjoint.ms / read);
    worstTime = std::max(worstTime, layered.ms / disjoint.ms);
    worstPeak = std::max(worstPeak, layered.peakMb - files);
    std::printf("%-43s %5.1f %5.1f %6.2fM %7.1f | %7.1f %5.2fx %7.1f %9ju | %7.1f %5.2fx %7.1f %9ju %5.1f%%\n", c.name,
                static_cast<double>(c.original.size()) / mb, static_cast<double>(c.modified.size()) / mb,
                static_cast<double>(ChangedBytes(c)) / mb, read, disjoint.ms, disjoint.ms / read, disjoint.peakMb,
                disjoint.patch, layered.ms, layered.ms / disjoint.ms, layered.peakMb, layered.patch,
                100.0 * (static_cast<double>(layered.patch) - static_cast<double>(disjoint.patch)) /
                    static_cast<double>(disjoint.patch));
    std::fflush(stdout);
    if (!win32Build.empty()) underWine.push_back({c.name, TimeBothBuilds(pakwright, win32Build, original, modified, folder, kRounds)});
  }
  std::printf("worst: disjoint %.2fx the read (goal at most 2x); layered %.2fx the disjoint time (goal at most 1.5x), "
              "%.1f MB over both files (goal at most 64 MB)\n",
              worstRead, worstTime, worstPeak);
  if (!win32Build.empty()) PrintUnderWine(underWine, WineStartSeconds(win32Build, kRounds));
  fs::remove_all(folder);
  return 0;
}
