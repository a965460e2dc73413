// usage: player_probe memory|file|resource WORK-FOLDER
//        player_probe bench SECONDS
//
// Plays the demo tune through the real waveform device from one kind of
// source and checks the player's small entries against the device: the
// song's time follows the device's position, the levels show sound, pause
// freezes the time while the device runs on, resume goes on from there, and
// a stop clears title, time and levels. The resource case writes the tune
// into a copy of this program as RT_RCDATA resources and runs the copy.
// Exit code 0 when every check passed. The bench mode is no test: it prints
// the CPU time the audio thread takes while the demo tune and a 32-channel
// song play for SECONDS each on the real device.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo_tune.h"
#include "player/control/play_song.h"
#include "player/control/player_entries.h"
#include "player/player_state.h"

namespace {

constexpr std::uint32_t kBytesPerMs = 192;
// The ring holds 16 blocks of 4096 bytes: what the device still plays
// after a change made now.
constexpr std::uint32_t kRingMs = 65536 / kBytesPerMs;

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void Check(bool ok, const std::string& what) {
  if (!ok) throw Failure(what);
}

std::uint32_t DeviceBytes() {
  MMTIME time{};
  time.wType = TIME_BYTES;
  waveOutGetPosition(static_cast<HWAVEOUT>(ThePlayer.OutputDevice), &time, sizeof time);
  return time.u.cb;
}

// Waits until the device has played ms more of the ring (device time, which
// under Wine need not be wall-clock time).
void WaitDeviceMs(std::uint32_t ms) {
  const std::uint32_t start = DeviceBytes();
  const DWORD began = GetTickCount();
  while (DeviceBytes() - start < ms * kBytesPerMs) {
    Check(GetTickCount() - began < 20000, "the device does not move on");
    Sleep(2);
  }
}

void CheckPlayback() {
  Check(std::strcmp(GetSongTitle(), "form demo tune") == 0,
        std::string("title is \"") + GetSongTitle() + "\"");
  Check(ThePlayer.OutputDevice != nullptr && ThePlayer.AudioThreadHandle != nullptr,
        "no device or thread");
  WaitDeviceMs(1500);
  // The level index follows the block playing, so the time is that of the
  // block the device plays, and the song's clock runs 1/64 slow (21 ms per
  // 21.33 ms block). Under Wine the device may run faster than real time
  // and lap the thread now and then, so the song may fall behind by a few
  // rings, but it never runs ahead of the device.
  const std::uint32_t played = DeviceBytes() / kBytesPerMs;
  const std::uint32_t time = GetSongTime();
  std::printf("device %u ms, song time %u ms, levels %08x\n", played, time,
              static_cast<unsigned>(GetSongLevels()));
  Check(time + 3 * kRingMs >= played * 63 / 64 && time <= played + kRingMs,
        "song time " + std::to_string(time) + " against device " + std::to_string(played));
  Check(GetSongLevels() != 0, "no level while playing");

  PauseSong();
  WaitDeviceMs(kRingMs + 200);
  const std::uint32_t paused = GetSongTime();
  const std::uint32_t before = DeviceBytes();
  WaitDeviceMs(500);
  Check(DeviceBytes() > before, "the device stopped while paused");
  Check(GetSongTime() == paused, "the time moved while paused");
  std::printf("paused at %u ms\n", paused);

  ResumeSong();
  WaitDeviceMs(kRingMs + 500);
  const std::uint32_t resumed = GetSongTime();
  std::printf("resumed to %u ms\n", resumed);
  Check(resumed > paused && resumed <= paused + kRingMs + 1000, "the time after resuming");
  Check(GetSongLevels() != 0, "no level after resuming");

  StopSong();
  Check(GetSongTitle()[0] == '\0' && GetSongTime() == 0 && GetSongLevels() == 0,
        "title, time or levels left after the stop");
  Check(ThePlayer.OutputDevice == nullptr && ThePlayer.AudioThreadHandle == nullptr,
        "device or thread left after the stop");
}

std::string Join(const std::string& folder, const char* name) { return folder + "\\" + name; }

// A folder given as a Unix path lies on Wine's drive Z:.
std::string WindowsFolder(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

void PlayFromMemory() {
  auto* tune = new std::vector<std::uint8_t>(DemoTuneBytes());
  Check(PlaySong(tune->data(), tune->size(), PLAY_MEMORY) != 0, "PlaySong from memory");
  // The block may go at once.
  std::memset(tune->data(), 0, tune->size());
  delete tune;
  CheckPlayback();
}

void PlayFromFile(const std::string& folder) {
  const std::string path = Join(folder, "probe.xm");
  const std::vector<std::uint8_t> tune = DemoTuneBytes();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  Check(file != INVALID_HANDLE_VALUE, "cannot write " + path);
  DWORD written = 0;
  WriteFile(file, tune.data(), static_cast<DWORD>(tune.size()), &written, nullptr);
  CloseHandle(file);
  Check(PlaySong(Join(folder, "missing.xm").c_str(), 0, PLAY_FILE) == 0, "a missing file plays");
  Check(PlaySong(path.c_str(), 0, PLAY_FILE) != 0, "PlaySong from a file");
  // The file is closed once loaded: it can be opened without sharing.
  HANDLE again = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  Check(again != INVALID_HANDLE_VALUE, "the file is still open");
  CloseHandle(again);
  CheckPlayback();
}

constexpr const char* kTuneName = "DEMOTUNE";
constexpr WORD kTuneId = 7;

void PlayFromOwnResources() {
  Check(PlaySong("NOSUCHTUNE", 0, 0) == 0, "a missing resource plays");
  Check(PlaySong(MAKEINTRESOURCEA(kTuneId + 1), 0, 0) == 0, "a missing resource id plays");
  // By integer id with the ignored bit 2, and by name in the module given.
  Check(PlaySong(MAKEINTRESOURCEA(kTuneId), 0, 4) != 0, "PlaySong from resource id 7");
  Check(std::strcmp(GetSongTitle(), "form demo tune") == 0, "title from resource id 7");
  const auto self = reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr));
  Check(PlaySong(kTuneName, self, 0) != 0, "PlaySong from resource DEMOTUNE");
  CheckPlayback();
}

// Writes the tune into a copy of this program and runs the copy.
int PlayFromResourceCopy(const std::string& folder) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  const std::string copy = Join(folder, "probe_with_tune.exe");
  Check(CopyFileA(self, copy.c_str(), FALSE) != FALSE, "cannot copy the probe");
  std::vector<std::uint8_t> tune = DemoTuneBytes();
  HANDLE update = BeginUpdateResourceA(copy.c_str(), FALSE);
  Check(update != nullptr, "cannot update the copy's resources");
  const WORD neutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
  Check(UpdateResourceA(update, MAKEINTRESOURCEA(10), kTuneName, neutral, tune.data(),
                        static_cast<DWORD>(tune.size())) != FALSE &&
            UpdateResourceA(update, MAKEINTRESOURCEA(10), MAKEINTRESOURCEA(kTuneId), neutral,
                            tune.data(), static_cast<DWORD>(tune.size())) != FALSE,
        "cannot add the tune");
  Check(EndUpdateResourceA(update, FALSE) != FALSE, "cannot write the copy's resources");

  std::string command = "\"" + copy + "\" own-resources " + folder;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  Check(CreateProcessA(copy.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process) != FALSE,
        "cannot start the copy");
  Check(WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0, "the copy did not end");
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

double ThreadCpuSeconds(HANDLE thread) {
  FILETIME created, ended, kernel, user;
  if (GetThreadTimes(thread, &created, &ended, &kernel, &user) == FALSE) return -1.0;
  auto seconds = [](const FILETIME& time) {
    return static_cast<double>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                               time.dwLowDateTime) * 1e-7;
  };
  return seconds(kernel) + seconds(user);
}

int Bench(double seconds) {
  struct Song {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Song songs[] = {{"demo tune (6 channels)", DemoTuneBytes()},
                        {"demo tune on 32 channels", DemoTuneOnChannels(32)}};
  std::printf("audio thread CPU while playing %.0f s (goal: below 1%% of one core)\n", seconds);
  for (const Song& song : songs) {
    if (PlaySong(song.bytes.data(), song.bytes.size(), PLAY_MEMORY) == 0) {
      std::printf("%-28s does not play\n", song.name);
      continue;
    }
    const HANDLE thread = static_cast<HANDLE>(ThePlayer.AudioThreadHandle);
    const double before = ThreadCpuSeconds(thread);
    const std::uint32_t device_before = DeviceBytes();
    Sleep(static_cast<DWORD>(seconds * 1000));
    const double cpu = ThreadCpuSeconds(thread) - before;
    const double device_seconds = (DeviceBytes() - device_before) / 192000.0;
    StopSong();
    // Under Wine the device may play faster than real time; the share per
    // second of music is what the thread would take at the real rate.
    std::printf("%-28s %8.3f s CPU, %6.3f%% of a core; the device played %.1f s meanwhile: "
                "%.3f%% per second of music\n",
                song.name, cpu, 100.0 * cpu / seconds, device_seconds, 100.0 * cpu / device_seconds);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: player_probe memory|file|resource WORK-FOLDER\n");
    return 2;
  }
  const std::string mode = argv[1];
  const std::string folder = WindowsFolder(argv[2]);
  if (mode != "bench") CreateDirectoryA(folder.c_str(), nullptr);
  try {
    if (mode == "bench") {
      return Bench(std::atof(argv[2]));
    } else if (mode == "memory") {
      PlayFromMemory();
    } else if (mode == "file") {
      PlayFromFile(folder);
    } else if (mode == "resource") {
      return PlayFromResourceCopy(folder);
    } else if (mode == "own-resources") {
      PlayFromOwnResources();
    } else {
      std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
      return 2;
    }
  } catch (const Failure& failure) {
    std::fprintf(stderr, "FAIL %s: %s\n", mode.c_str(), failure.what());
    return 1;
  }
  std::printf("PASS %s\n", mode.c_str());
  return 0;
}
