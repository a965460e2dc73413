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
// Usage: diff-bench [folder] [pakwright]  (default: the system's temporary
// folder, and the pakwright of this build). The files live in the page
// cache after the first round; each figure is the median of several
// rounds.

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

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMegabyte = 1024 * 1024;
constexpr int kRounds = 7;

struct Case {
  const char* name;
  Bytes original;
  Bytes modified;
};

Bytes RandomBytes(std::mt19937& random, std::size_t size) {
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// Lines of words, like a script or a text resource.
Bytes Text(std::mt19937& random, std::size_t size) {
  static const char* const kWords[] = {"the",   "cave",  "sword", "of",   "King", "dragon", "gold",  "and",
                                       "a",     "door",  "opens", "slowly", "you", "find",  "nothing", "here",
                                       "north", "south", "east",  "west", "magic", "potion", "HP",   "MP"};
  Bytes text;
  text.reserve(size + 16);
  std::size_t line = 0;
  while (text.size() < size) {
    const std::string word = kWords[random() % std::size(kWords)];
    text.insert(text.end(), word.begin(), word.end());
    line += word.size() + 1;
    if (line > 60 + random() % 20) {
      text.push_back('\n');
      line = 0;
    } else {
      text.push_back(' ');
    }
  }
  text.resize(size);
  return text;
}

std::size_t At(std::mt19937& random, std::size_t size, std::size_t length) { return random() % (size - length); }

// Words overwritten in place by others of the same length.
void EditText(std::mt19937& random, Bytes& text, int edits) {
  for (int i = 0; i < edits; ++i) {
    const std::size_t at = At(random, text.size(), 16);
    for (std::size_t j = at; j < at + 4 + random() % 10 && text[j] != ' ' && text[j] != '\n'; ++j) {
      text[j] = static_cast<std::uint8_t>('a' + random() % 26);
    }
  }
}

void ScatterBytes(std::mt19937& random, Bytes& bytes, int count) {
  for (int i = 0; i < count; ++i) bytes[At(random, bytes.size(), 1)] ^= static_cast<std::uint8_t>(1 + random() % 255);
}

void Fill(std::mt19937& random, Bytes& bytes, int count, std::size_t longest) {
  for (int i = 0; i < count; ++i) {
    const std::size_t length = 64 + random() % longest;
    const std::size_t at = At(random, bytes.size(), length);
    const std::uint8_t value = random() % 3 == 0 ? 0 : random() % 2 ? 0xFF : static_cast<std::uint8_t>(random());
    std::memset(bytes.data() + at, value, length);
  }
}

void RandomBlocks(std::mt19937& random, Bytes& bytes, int count, std::size_t longest) {
  for (int i = 0; i < count; ++i) {
    const std::size_t length = 16 + random() % longest;
    const std::size_t at = At(random, bytes.size(), length);
    for (std::size_t j = at; j < at + length; ++j) bytes[j] = static_cast<std::uint8_t>(random());
  }
}

// Changed bytes 1 to 8 bytes apart, over [from, to).
void CloseChanges(std::mt19937& random, Bytes& bytes, std::size_t from, std::size_t to) {
  for (std::size_t at = from; at < to; at += 1 + random() % 8) bytes[at] ^= static_cast<std::uint8_t>(1 + random() % 255);
}

std::vector<Case> MakeCases() {
  std::mt19937 random(2016);
  std::vector<Case> cases;
  {
    Case c{"text edits: 20,000 words in 14 MB of text", Text(random, 14 * kMegabyte), {}};
    c.modified = c.original;
    EditText(random, c.modified, 20000);
    cases.push_back(std::move(c));
  }
  {
    Case c{"scattered bytes: 100,000 in 16 MB", RandomBytes(random, 16 * kMegabyte), {}};
    c.modified = c.original;
    ScatterBytes(random, c.modified, 100000);
    cases.push_back(std::move(c));
  }
  {
    Case c{"fills: 200 of up to 64 KB in 16 MB", RandomBytes(random, 16 * kMegabyte), {}};
    c.modified = c.original;
    Fill(random, c.modified, 200, 64 * 1024);
    cases.push_back(std::move(c));
  }
  {
    Case c{"random blocks: 200 of up to 32 KB in 16 MB", RandomBytes(random, 16 * kMegabyte), {}};
    c.modified = c.original;
    RandomBlocks(random, c.modified, 200, 32 * 1024);
    cases.push_back(std::move(c));
  }
  {
    Case c{"changes 1-8 bytes apart: 1 MB of 16 MB", RandomBytes(random, 16 * kMegabyte), {}};
    c.modified = c.original;
    CloseChanges(random, c.modified, 5 * kMegabyte, 6 * kMegabyte);
    cases.push_back(std::move(c));
  }
  {
    Case c{"changes 1-8 bytes apart: all of 12 MB", RandomBytes(random, 12 * kMegabyte), {}};
    c.modified = c.original;
    CloseChanges(random, c.modified, 0, c.modified.size());
    cases.push_back(std::move(c));
  }
  {
    Case c{"growth: 12 MB by 4 MB, zeros and data", RandomBytes(random, 12 * kMegabyte), {}};
    c.modified = c.original;
    ScatterBytes(random, c.modified, 1000);
    Bytes tail(4 * kMegabyte, 0);
    RandomBlocks(random, tail, 100, 16 * 1024);
    tail.back() = 0;
    c.modified.insert(c.modified.end(), tail.begin(), tail.end());
    cases.push_back(std::move(c));
  }
  {
    Case c{"all mixed: 15.5 MB growing by 0.5 MB", Text(random, 4 * kMegabyte), {}};
    const Bytes rest = RandomBytes(random, 23 * kMegabyte / 2);
    c.original.insert(c.original.end(), rest.begin(), rest.end());
    c.modified = c.original;
    EditText(random, c.modified, 5000);
    ScatterBytes(random, c.modified, 20000);
    Fill(random, c.modified, 50, 64 * 1024);
    RandomBlocks(random, c.modified, 50, 32 * 1024);
    const std::size_t close = At(random, c.modified.size(), kMegabyte);
    CloseChanges(random, c.modified, close, close + kMegabyte);
    Bytes grown(kMegabyte / 2, 0);
    RandomBlocks(random, grown, 20, 16 * 1024);
    c.modified.insert(c.modified.end(), grown.begin(), grown.end());
    cases.push_back(std::move(c));
  }
  return cases;
}

std::size_t ChangedBytes(const Case& c) {
  std::size_t changed = 0;
  for (std::size_t i = 0; i < c.modified.size(); ++i) changed += i >= c.original.size() || c.original[i] != c.modified[i];
  return changed;
}

// The records of an IPS patch file.
std::size_t Records(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const Bytes patch((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t records = 0;
  for (std::size_t at = 5; at + 3 <= patch.size();) {
    const std::size_t offset = std::size_t{patch[at]} << 16 | std::size_t{patch[at + 1]} << 8 | patch[at + 2];
    if (offset == 0x454F46) break;
    const std::size_t size = std::size_t{patch[at + 3]} << 8 | patch[at + 4];
    at += 5 + (size > 0 ? size : 3);
    ++records;
  }
  return records;
}

// Writes a case's file and waits until it is on the disk: the patch's own
// write must not wait for it.
void WriteFile(const fs::path& path, const Bytes& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + path.string());
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) throw std::runtime_error("cannot write " + path.string());
    done += static_cast<std::size_t>(put);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) throw std::runtime_error("cannot write " + path.string());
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
  char* argv[] = {const_cast<char*>(pakwright.c_str()), const_cast<char*>("diff"),       const_cast<char*>(a.c_str()),
                  const_cast<char*>(b.c_str()),         const_cast<char*>("-o"),         const_cast<char*>(out.c_str()),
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
  std::size_t records;
};

Figures Measure(const std::string& pakwright, const fs::path& original, const fs::path& modified,
                const fs::path& patch, const std::string& layout) {
  std::vector<double> times;
  long peak = 0;
  for (const Run& run : TimeDiffs(pakwright, original, modified, patch, layout)) {
    times.push_back(run.seconds);
    peak = std::max(peak, run.peakKilobytes);
  }
  return {Median(times) * 1e3, static_cast<double>(peak) / 1024.0, fs::file_size(patch), Records(patch)};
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
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path original = folder / "original.bin", modified = folder / "modified.bin", patch = folder / "patch.ips";

  std::printf("%-43s %5s %5s %7s %7s | %-32s | %-39s\n", "", "", "", "", "", "disjoint", "layered");
  std::printf("%-43s %5s %5s %7s %7s | %7s %6s %7s %9s | %7s %6s %7s %9s %6s\n", "case", "A MB", "B MB", "changed",
              "read ms", "ms", "ratio", "peak MB", "patch", "ms", "time", "peak MB", "patch", "size");
  double worstRead = 0, worstTime = 0, worstPeak = 0;
  const double mb = static_cast<double>(kMegabyte);
  for (const Case& c : MakeCases()) {
    WriteFile(original, c.original);
    WriteFile(modified, c.modified);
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
  }
  std::printf("worst: disjoint %.2fx the read (goal at most 2x); layered %.2fx the disjoint time (goal at most 1.5x), "
              "%.1f MB over both files (goal at most 64 MB)\n",
              worstRead, worstTime, worstPeak);
  fs::remove_all(folder);
  return 0;
}
