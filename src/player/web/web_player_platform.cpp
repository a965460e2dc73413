// The player's system services in the browser build: the output device is
// the page's audio worklet (web_output_device.h), which also stands in for
// the audio thread (web_audio_feed.h); the song's heap is a list of zeroed
// blocks (memory/zeroed_heap.h). A page opens no files by name and has no program resources, so
// songs come from memory only.

#include "player/memory/zeroed_heap.h"
#include "player/player_platform.h"
#include "player/web/web_output_device.h"

namespace {

// The handle of the thread that is not there: the worklet's calls run the
// thread's work, one at a time on the worklet's own thread.
char worklet_thread_token;

class WebPlayerPlatform final : public PlayerPlatform {
 public:
  PlatformHandle OpenOutputDevice() override {
    return static_cast<PlatformHandle>(new WebOutputDevice);
  }

  void PrepareRing(PlatformHandle device, void* ring, std::uint32_t) override {
    if (device != nullptr) static_cast<WebOutputDevice*>(device)->Ring = static_cast<std::int16_t*>(ring);
  }

  bool StartRing(PlatformHandle device) override {
    if (device == nullptr) return false;
    auto* web_device = static_cast<WebOutputDevice*>(device);
    web_device->Started = true;
    web_device->PlayedBytes = 0;
    return true;
  }

  std::uint32_t PlayedBytes(PlatformHandle device) override {
    return static_cast<WebOutputDevice*>(device)->PlayedBytes;
  }

  void CloseOutputDevice(PlatformHandle device) override {
    delete static_cast<WebOutputDevice*>(device);
  }

  PlatformHandle CreateHeap() override { return CreateZeroedHeap(); }
  void* HeapAllocZeroed(PlatformHandle heap, std::size_t bytes) override { return ZeroedHeapAlloc(heap, bytes); }
  void DestroyHeap(PlatformHandle heap) override { DestroyZeroedHeap(heap); }

  // The entry is not run: the worklet calls PlayNextFrames instead.
  PlatformHandle StartThread(void (*)(void*), void*) override { return &worklet_thread_token; }
  void MakeTimeCritical(PlatformHandle) override {}
  // Nothing runs beside the caller, so there is nothing to wait for.
  void WaitForThread(PlatformHandle) override {}
  void CloseThread(PlatformHandle) override {}
  void Sleep(std::uint32_t) override {}

  PlatformHandle OpenSongFile(const char*) override { return nullptr; }
  void ReadSongFile(PlatformHandle, void*, std::uint32_t) override {}
  void SeekSongFile(PlatformHandle, std::int32_t, std::uint32_t) override {}
  void CloseSongFile(PlatformHandle) override {}

  bool FindSongResource(const void*, std::uintptr_t, const void**, std::int32_t*) override {
    return false;
  }
};

}  // namespace

PlayerPlatform& SystemPlayerPlatform() {
  static WebPlayerPlatform platform;
  return platform;
}
