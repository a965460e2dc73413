/*
 * Times child processes from spawn to exit and takes the median. Each command goes through
 * RunQuietly, which waits for the child and throws on failure, so one failed run ends the whole
 * measurement. Both builds receive the same arguments; the Windows one is only prefixed with wine
 * and its exe.
 */
#include "windows_build_timing.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>
#include <vector>

#include "bench_timing.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs the command (looked up in PATH), its output thrown away; throws
// when it fails.
void RunQuietly(const std::vector<std::string>& command) {
  // Borrows the words' buffers, so command must outlive the spawn.
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawnp returns its error instead of setting errno; keeping it lets the actions be
  // destroyed before the throw.
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) throw std::runtime_error("cannot start " + command[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Death by a signal counts as failure too. The message reads command[1], so a command needs at
  // least two words.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(command[0] + " " + command[1] + " failed");
}

double MedianSeconds(const std::vector<std::string>& command, int rounds) {
  std::vector<double> seconds;
  for (int round = 0; round < rounds; ++round) seconds.push_back(Seconds([&] { RunQuietly(command); }));
  return Median(seconds);
}

std::vector<std::string> UnderWine(const fs::path& win32Build, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"wine", (win32Build / "tools/pakwright/pakwright.exe").string()});
  return arguments;
}

}  // namespace

BuildTimes TimeBothBuilds(const std::string& pakwright, const fs::path& win32Build, const fs::path& original,
                          const fs::path& modified, const fs::path& folder, int rounds) {
  const std::vector<std::string> diff = {"diff", original.string(), modified.string(), "-o",
                                         (folder / "patch.ips").string()};
  const std::vector<std::string> make = {"make",       "--program",      (win32Build / "src/window/form.exe").string(),
                                         "--original", original.string(), "--modified",
                                         modified.string(), "--date",    "12/25/2026 9:30:00",
                                         "--out",      (folder / "fix.exe").string()};
  const auto onLinux = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), pakwright);
    return arguments;
  };
  BuildTimes times{};
  // Both builds write to the same patch.ips and fix.exe, so a caller must be done with an earlier
  // patch.ips in folder.
  times.linuxDiff = MedianSeconds(onLinux(diff), rounds);
  times.windowsDiff = MedianSeconds(UnderWine(win32Build, diff), rounds);
  times.linuxMake = MedianSeconds(onLinux(make), rounds);
  times.windowsMake = MedianSeconds(UnderWine(win32Build, make), rounds);
  return times;
}

// Takes the same route as the timed runs, so it can be subtracted from them: 300 ms under Wine
// with a 200 ms start, against 80 ms on Linux, is 3.75x whole and 1.25x beyond.
double WineStartSeconds(const fs::path& win32Build, int rounds) {
  return MedianSeconds(UnderWine(win32Build, {"--version"}), rounds);
}
