#pragma once
// What running a program costs: its wall time and the peak of its memory,
// as the system reports them for a child. The system counts in a child's
// peak the most memory its starter ever held, so a benchmark that builds
// large inputs measures through a small copy of itself: MeasureRuns starts
// this very program with kMeasureFlag, whose main hands that call to
// MeasureMain, and reads back what it reports.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_timing.h"

extern char** environ;

inline constexpr const char* kMeasureFlag = "--measure";

struct ProgramRun {
  double seconds = 0;
  long peakKilobytes = 0;
  int exitCode = -1;  // -1: ended by a signal
};

namespace program_cost {

inline std::vector<char*> Arguments(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Runs the command once, its output and messages thrown away.
inline ProgramRun RunOnce(const std::vector<std::string>& command) {
  std::vector<char*> argv = Arguments(command);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  ProgramRun run;
  run.seconds = Seconds([&] {
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      throw std::runtime_error("cannot start " + command[0]);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKilobytes = usage.ru_maxrss;
  });
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

}  // namespace program_cost

// The side of the small copy: `self --measure ROUNDS COMMAND...` runs the
// command ROUNDS times and prints one line per run.
inline int MeasureMain(int argc, char** argv) {
  const int rounds = std::atoi(argv[2]);
  const std::vector<std::string> command(argv + 3, argv + argc);
  for (int round = 0; round < rounds; ++round) {
    const ProgramRun run = program_cost::RunOnce(command);
    std::printf("%.9f %ld %d\n", run.seconds, run.peakKilobytes, run.exitCode);
  }
  return 0;
}

// The runs of the command, each in a process of its own started by a small
// copy of this program.
inline std::vector<ProgramRun> MeasureRuns(int rounds, const std::vector<std::string>& command) {
  std::vector<std::string> measure = {std::filesystem::read_symlink("/proc/self/exe").string(), kMeasureFlag,
                                      std::to_string(rounds)};
  measure.insert(measure.end(), command.begin(), command.end());
  std::vector<char*> argv = program_cost::Arguments(measure);
  int pipe[2];
  if (::pipe(pipe) != 0) throw std::runtime_error("no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe[0]);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start " + measure[0]);
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  std::string text;
  char chunk[4096];
  for (ssize_t got; (got = ::read(pipe[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(got));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::vector<ProgramRun> runs;
  for (std::size_t at = 0; at < text.size();) {
    ProgramRun run;
    int used = 0;
    const int read = std::sscanf(text.c_str() + at, "%lf %ld %d\n%n", &run.seconds, &run.peakKilobytes, &run.exitCode,
                                 &used);
    if (read != 3) break;
    runs.push_back(run);
    at += static_cast<std::size_t>(used);
  }
  if (static_cast<int>(runs.size()) != rounds) throw std::runtime_error("the measuring copy of the bench failed");
  return runs;
}
