// The player's system services in the native build, where there is no sound
// output: a null device that consumes the ring at the real playback rate by
// the monotonic clock, a heap of zeroed blocks, a standard thread, and plain
// file reads. There are no program resources.
#include <chrono>
#include <cstdio>
#include <thread>

#include "player/memory/zeroed_heap.h"
#include "player/output_format.h"
#include "player/player_platform.h"

namespace {

// 48000 frames x 4 bytes = 192000. The 64-bit type keeps the product with elapsed microseconds in
// PlayedBytes from wrapping at 32 bits.
constexpr std::uint64_t kBytesPerSecond = std::uint64_t{kFrameRate} * kFrameBytes;

struct NullDevice {
  bool started = false;
  std::chrono::steady_clock::time_point start;
};

class PosixPlayerPlatform final : public PlayerPlatform {
 public:
  // The caller owns the device until CloseOutputDevice deletes it.
  PlatformHandle OpenOutputDevice() override {
    return static_cast<PlatformHandle>(new NullDevice);
  }

  // The samples are not read; only the clock moves the play position.
  void PrepareRing(PlatformHandle, void*, std::uint32_t) override {}

  bool StartRing(PlatformHandle device) override {
    if (device == nullptr) return false;
    auto* null_device = static_cast<NullDevice*>(device);
    null_device->started = true;
    null_device->start = std::chrono::steady_clock::now();
    return true;
  }

  std::uint32_t PlayedBytes(PlatformHandle device) override {
    auto* null_device = static_cast<NullDevice*>(device);
    // Until StartRing sets the start time there is nothing to measure from.
    if (!null_device->started) return 0;
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - null_device->start);
    // Multiplies before dividing to keep precision, then rounds down to whole frames: 30
    // microseconds give 5 bytes, hence 4. The cast wraps after 2^32 bytes, about 6.2 hours; as
    // that is a multiple of the 65536-byte ring, the position within the ring stays right.
    return static_cast<std::uint32_t>(elapsed.count() * kBytesPerSecond / 1000000 / kFrameBytes *
                                      kFrameBytes);
  }

  void CloseOutputDevice(PlatformHandle device) override {
    delete static_cast<NullDevice*>(device);
  }

  PlatformHandle CreateHeap() override { return CreateZeroedHeap(); }
  void* HeapAllocZeroed(PlatformHandle heap, std::size_t bytes) override { return ZeroedHeapAlloc(heap, bytes); }
  void DestroyHeap(PlatformHandle heap) override { DestroyZeroedHeap(heap); }

  PlatformHandle StartThread(void (*entry)(void*), void* context) override {
    // The handle is a std::thread object on the C++ heap; WaitForThread only joins it, so
    // CloseThread is still needed to delete it.
    return static_cast<PlatformHandle>(new std::thread(entry, context));
  }

  // Raising a thread needs privileges that a test run does not have.
  void MakeTimeCritical(PlatformHandle) override {}

  void WaitForThread(PlatformHandle thread) override {
    auto* running = static_cast<std::thread*>(thread);
    // Joining twice would throw, so a repeated wait returns at once.
    if (running->joinable()) running->join();
  }

  void CloseThread(PlatformHandle thread) override {
    auto* running = static_cast<std::thread*>(thread);
    // Deleting a std::thread that is still joinable would end the program, so a thread nobody
    // waited for is detached and runs on.
    if (running->joinable()) running->detach();
    delete running;
  }

  void Sleep(std::uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }

  PlatformHandle OpenSongFile(const char* name) override {
    return static_cast<PlatformHandle>(std::fopen(name, "rb"));
  }

  void ReadSongFile(PlatformHandle file, void* destination, std::uint32_t count) override {
    // The count is dropped because callers are not told of a short read.
    std::size_t read = std::fread(destination, 1, count, static_cast<std::FILE*>(file));
    static_cast<void>(read);
  }

  void SeekSongFile(PlatformHandle file, std::int32_t offset, std::uint32_t origin) override {
    // Any origin other than 0 counts from the current offset.
    std::fseek(static_cast<std::FILE*>(file), offset, origin == 0 ? SEEK_SET : SEEK_CUR);
  }

  void CloseSongFile(PlatformHandle file) override {
    std::fclose(static_cast<std::FILE*>(file));
  }

  bool FindSongResource(const void*, std::uintptr_t, const void**, std::int32_t*) override {
    return false;
  }
};

}  // namespace

PlayerPlatform& SystemPlayerPlatform() {
  // Built on the first call, so it is ready even for code that runs during static initialisation.
  static PosixPlayerPlatform platform;
  return platform;
}
