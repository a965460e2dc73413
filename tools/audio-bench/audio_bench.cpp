// audio-bench: the CPU time of the player's audio thread while a song plays.
//
// Each song plays through the real PlaySong on the native platform, whose
// null device consumes the ring at exactly 48000 frames per second, for the
// given seconds of wall time (default 30). The main thread only sleeps
// meanwhile, so the process's CPU time over that span is the audio thread's.
// Goal: below 1% of one core. For comparison it also prints what mixing the
// same amount of music costs without the device, straight through FillBlock.
//
// Usage: audio-bench [--seconds N] [song.xm ...]
// Without songs: the demo tune and a 32-channel song built from it. The last
// line shows what a thread that only sleeps 5 ms at a time costs on this
// system, the floor under every figure above.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "demo_tune.h"
#include "player/control/loaded_song.h"
#include "player/control/play_song.h"
#include "player/output_format.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Song {
  std::string name;
  Bytes bytes;
};

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool ReadFile(const char* path, Bytes& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// What the 5 ms polling costs by itself on this system: a thread that only
// sleeps, as often as the audio thread wakes.
double SleepLoopShare(double seconds) {
  const double cpu_start = ProcessCpuSeconds();
  const auto wall_start = std::chrono::steady_clock::now();
  std::thread sleeper([seconds] {
    const long wakes = static_cast<long>(seconds * 200.0);
    for (long i = 0; i < wakes; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  sleeper.join();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  return 100.0 * (ProcessCpuSeconds() - cpu_start) / wall;
}

// CPU seconds the block fill takes for the blocks of `seconds` of music.
double MixOnlySeconds(const Bytes& bytes, double seconds) {
  LoadedSong song;
  if (!song.Load(bytes.data(), static_cast<std::int32_t>(bytes.size()))) return -1.0;
  const long blocks = static_cast<long>(seconds * kFrameRate / kBlockFrames);
  const double start = ProcessCpuSeconds();
  for (long i = 0; i < blocks; ++i) song.NextBlock();
  return ProcessCpuSeconds() - start;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 30.0;
  std::vector<Song> songs;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
      if (seconds <= 0.0) {
        std::fprintf(stderr, "audio-bench: --seconds needs a positive number\n");
        return 2;
      }
    } else {
      Song song{argv[i], {}};
      if (!ReadFile(argv[i], song.bytes)) {
        std::fprintf(stderr, "audio-bench: cannot read %s\n", argv[i]);
        return 1;
      }
      songs.push_back(song);
    }
  }
  if (songs.empty()) {
    songs.push_back({"demo tune (6 channels)", DemoTuneBytes()});
    songs.push_back({"demo tune on 32 channels", DemoTuneOnChannels(32)});
  }

  std::printf("audio thread CPU while playing %.0f s in real time (goal: below 1%% of one core)\n",
              seconds);
  std::printf("%-40s %12s %10s %16s\n", "song", "thread CPU", "of a core", "mixing alone");
  for (const Song& song : songs) {
    if (PlaySong(song.bytes.data(), song.bytes.size(), PLAY_MEMORY) == 0) {
      std::printf("%-40s does not play\n", song.name.c_str());
      continue;
    }
    const double cpu_start = ProcessCpuSeconds();
    const auto wall_start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu = ProcessCpuSeconds() - cpu_start;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    StopSong();
    const double mixing = MixOnlySeconds(song.bytes, seconds);
    std::printf("%-40s %10.3f s %9.3f%% %14.3f s\n", song.name.c_str(), cpu, 100.0 * cpu / wall,
                mixing);
  }
  std::printf("%-40s %23.3f%%   (the floor of 5 ms polling here)\n", "a thread that only sleeps 5 ms",
              SleepLoopShare(seconds < 5.0 ? seconds : 5.0));
  return 0;
}
