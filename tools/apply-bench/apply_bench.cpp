// apply-bench: the real `pakwright apply` on patch-bench's large case
// (20,000 records, one in ten a run, on a 16 MB target; large_patch.h), run
// as a program of its own:
//
//   atomic:    the default: the records written into a copy beside the
//              target, which is synced and then takes the target's name;
//   in place:  --in-place, the records written into the target itself;
//   copy:      writing a copy of the target (cp), as a patcher that writes
//              a new file must at least, and that copy synced to the disk,
//              as the atomic apply does.
//
// Goal: the atomic apply below the 40-61 ms the best-known desktop patcher
// takes for this case, writing a new file.
//
// Usage: apply-bench [folder] [pakwright]  (default: the system's temporary
// folder, and the pakwright of this build). Before each round the target is
// written afresh and synced, so that no round waits for the one before;
// each figure is the median of several rounds.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "large_patch.h"
#include "synced_file.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr int kRounds = 9;

// Runs a program to its end.
void RunProgram(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start " + arguments[0]);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(arguments[0] + " failed");
}

// A copy of the file beside it, synced, as the atomic apply makes it.
void CopySynced(const fs::path& from, const fs::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) throw std::runtime_error("cannot copy " + from.string());
  while (::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0) > 0) {
  }
  if (::fsync(out) != 0) throw std::runtime_error("cannot sync " + to.string());
  ::close(in);
  ::close(out);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = (argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path()) / "form-apply-bench";
  const std::string pakwright = argc > 2 ? argv[2] : PAKWRIGHT_PATH;
  fs::remove_all(folder);
  fs::create_directories(folder);

  std::mt19937 random(2016);
  const LargePatch patch = MakeLargePatch(random);
  const Bytes original = MakeLargeTarget(random);
  const fs::path patchFile = folder / "large.ips", target = folder / "game.bin", copy = folder / "copy.bin";
  WriteSynced(patchFile, patch.bytes);

  std::vector<double> atomic, inPlace, copied, copiedSynced;
  for (int round = 0; round < kRounds; ++round) {
    const auto timeRun = [&](std::vector<double>& into, const std::vector<std::string>& arguments) {
      WriteSynced(target, original);
      into.push_back(Seconds([&] { RunProgram(arguments); }));
    };
    timeRun(atomic, {pakwright, "apply", patchFile.string(), target.string()});
    timeRun(inPlace, {pakwright, "apply", "--in-place", patchFile.string(), target.string()});
    fs::remove(copy);
    timeRun(copied, {"cp", target.string(), copy.string()});
    fs::remove(copy);
    WriteSynced(target, original);
    copiedSynced.push_back(Seconds([&] { CopySynced(target, copy); }));
  }

  std::printf("apply: %d records (%d runs), %.1f MB of record writes from a %.1f MB patch, %.1f MB target\n",
              kLargePatchRecords, patch.runs, static_cast<double>(patch.writtenBytes) / 1e6,
              static_cast<double>(patch.bytes.size()) / 1e6, static_cast<double>(kLargeTargetSize) / 1e6);
  const struct {
    const char* what;
    double seconds;
  } lines[] = {
      {"pakwright apply (atomic: a synced copy takes the name)", Median(atomic)},
      {"pakwright apply --in-place", Median(inPlace)},
      {"cp of the target", Median(copied)},
      {"a copy of the target, synced", Median(copiedSynced)},
  };
  for (const auto& line : lines) std::printf("  %-56s %7.1f ms\n", line.what, line.seconds * 1e3);
  std::printf("  goal: atomic below 40-61 ms, the best-known desktop patcher's time writing a new file\n");
  fs::remove_all(folder);
  return 0;
}
