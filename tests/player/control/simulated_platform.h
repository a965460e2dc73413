// A simulated system for the player's control tests: a waveform device whose
// play position the test moves, a heap that counts and can refuse, files and
// resources held in memory, and an audio thread that runs in lockstep with
// the test. The thread only passes a sleep when the test lets it, so every
// check sees the thread parked in a sleep (or ended), never halfway through
// a block.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "player/player_platform.h"

class SimulatedPlatform final : public PlayerPlatform {
 public:
  // What the simulated system refuses.
  bool device_available = true;
  bool heap_available = true;
  bool thread_available = true;
  bool start_fails = false;
  // Allocations the heap grants before it refuses; negative: no limit.
  long allocations_granted = -1;
  // Bytes the device plays during each sleep once started; 960 is real time.
  std::uint32_t bytes_per_sleep = 960;

  std::map<std::string, std::vector<std::uint8_t>> files;
  std::map<std::uintptr_t, std::vector<std::uint8_t>> resources_by_id;
  std::map<std::string, std::vector<std::uint8_t>> resources_by_name;
  std::uintptr_t resource_module = 0;

  // What happened, in order ("open device", "destroy heap", ...).
  std::vector<std::string> events;
  long allocations = 0;
  std::set<PlatformHandle> open_devices, live_heaps, live_threads, open_files;
  std::uint32_t played_bytes = 0;
  bool device_started = false;
  void* ring = nullptr;
  std::uint32_t ring_bytes = 0;

  ~SimulatedPlatform() override { JoinEndedThread(); }

  PlatformHandle OpenOutputDevice() override {
    events.push_back("open device");
    if (!device_available) return 0;
    PlatformHandle device = NextHandle();
    open_devices.insert(device);
    device_started = false;
    played_bytes = 0;
    return device;
  }
  void PrepareRing(PlatformHandle, void* ring_data, std::uint32_t bytes) override {
    events.push_back("prepare ring");
    ring = ring_data;
    ring_bytes = bytes;
  }
  bool StartRing(PlatformHandle device) override {
    events.push_back("start device");
    if (device == 0 || start_fails) return false;
    device_started = true;
    return true;
  }
  std::uint32_t PlayedBytes(PlatformHandle) override {
    std::lock_guard lock(mutex_);
    return played_bytes;
  }
  void CloseOutputDevice(PlatformHandle device) override {
    events.push_back("close device");
    open_devices.erase(device);
    std::lock_guard lock(mutex_);
    device_started = false;
  }

  PlatformHandle CreateHeap() override {
    events.push_back("create heap");
    if (!heap_available) return 0;
    PlatformHandle heap = NextHandle();
    live_heaps.insert(heap);
    return heap;
  }
  void* HeapAllocZeroed(PlatformHandle heap, std::size_t bytes) override {
    if (live_heaps.count(heap) == 0) std::abort();
    if (allocations_granted == 0) return nullptr;
    if (allocations_granted > 0) --allocations_granted;
    ++allocations;
    blocks_[heap].emplace_back(bytes == 0 ? 1 : bytes, std::uint8_t{0});
    return blocks_[heap].back().data();
  }
  void DestroyHeap(PlatformHandle heap) override {
    events.push_back("destroy heap");
    live_heaps.erase(heap);
    blocks_.erase(heap);
  }

  PlatformHandle StartThread(void (*entry)(void*), void* context) override {
    events.push_back("start thread");
    if (!thread_available) return 0;
    JoinEndedThread();
    PlatformHandle thread = NextHandle();
    live_threads.insert(thread);
    {
      std::lock_guard lock(mutex_);
      thread_running_ = true;
      waiting_ = false;
      release_all_ = false;
      sleeps_granted_ = sleeps_done_ = 0;
      thread_sleeps_ = 0;
    }
    worker_ = std::thread([this, entry, context] {
      entry(context);
      std::lock_guard lock(mutex_);
      thread_running_ = false;
      changed_.notify_all();
    });
    // Let the new thread reach its first sleep, so tests start from rest.
    Park();
    return thread;
  }
  void MakeTimeCritical(PlatformHandle) override { events.push_back("time critical"); }
  void WaitForThread(PlatformHandle) override {
    events.push_back("wait thread");
    std::unique_lock lock(mutex_);
    release_all_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !thread_running_; });
  }
  void CloseThread(PlatformHandle thread) override {
    events.push_back("close thread");
    live_threads.erase(thread);
  }
  void Sleep(std::uint32_t milliseconds) override {
    if (milliseconds != 5) std::abort();
    if (std::this_thread::get_id() != worker_.get_id()) return;
    std::unique_lock lock(mutex_);
    ++thread_sleeps_;
    while (!release_all_ && sleeps_done_ == sleeps_granted_) {
      waiting_ = true;
      changed_.notify_all();
      changed_.wait(lock);
    }
    waiting_ = false;
    ++sleeps_done_;
    if (device_started) played_bytes += bytes_per_sleep;
  }

  // Lets the audio thread through n sleeps and waits until it is parked in
  // the next one, or has ended.
  void RunSleeps(long n) {
    std::unique_lock lock(mutex_);
    sleeps_granted_ += n;
    changed_.notify_all();
    changed_.wait(lock, [this] {
      return !thread_running_ || (waiting_ && sleeps_done_ == sleeps_granted_);
    });
  }
  bool ThreadRunning() {
    std::lock_guard lock(mutex_);
    return thread_running_;
  }
  // Sleeps the audio thread has begun so far.
  long ThreadSleeps() {
    std::lock_guard lock(mutex_);
    return thread_sleeps_;
  }
  // Moves the device on by whole blocks between sleeps.
  void PlayBlocks(std::uint32_t blocks) {
    std::lock_guard lock(mutex_);
    played_bytes += blocks * 4096;
  }

  PlatformHandle OpenSongFile(const char* name) override {
    events.push_back(std::string("open file ") + name);
    auto found = files.find(name);
    if (found == files.end()) return 0;
    PlatformHandle file = NextHandle();
    open_files.insert(file);
    file_data_[file] = {&found->second, 0};
    return file;
  }
  void ReadSongFile(PlatformHandle file, void* destination, std::uint32_t count) override {
    auto& [data, pos] = file_data_.at(file);
    for (std::uint32_t i = 0; i < count && pos < static_cast<long>(data->size()); ++i, ++pos) {
      static_cast<std::uint8_t*>(destination)[i] = (*data)[pos];
    }
  }
  void SeekSongFile(PlatformHandle file, std::int32_t offset, std::uint32_t origin) override {
    auto& [data, pos] = file_data_.at(file);
    long target = origin == 0 ? offset : pos + offset;
    if (target >= 0) pos = target;
  }
  void CloseSongFile(PlatformHandle file) override {
    events.push_back("close file");
    open_files.erase(file);
    file_data_.erase(file);
  }

  bool FindSongResource(const void* name, std::uintptr_t module, const void** data,
                        std::int32_t* length) override {
    events.push_back("find resource");
    if (module != resource_module) return false;
    auto id = reinterpret_cast<std::uintptr_t>(name);
    std::vector<std::uint8_t>* found = nullptr;
    if (id < 0x10000) {
      auto it = resources_by_id.find(id);
      if (it != resources_by_id.end()) found = &it->second;
    } else {
      auto it = resources_by_name.find(static_cast<const char*>(name));
      if (it != resources_by_name.end()) found = &it->second;
    }
    if (found == nullptr) return false;
    *data = found->data();
    *length = static_cast<std::int32_t>(found->size());
    return true;
  }

 private:
  PlatformHandle NextHandle() { return reinterpret_cast<PlatformHandle>(++last_handle_); }
  void Park() { RunSleeps(0); }
  void JoinEndedThread() {
    if (!worker_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      release_all_ = true;
      changed_.notify_all();
    }
    worker_.join();
  }

  std::uintptr_t last_handle_ = 0x100;
  std::map<PlatformHandle, std::vector<std::vector<std::uint8_t>>> blocks_;
  std::map<PlatformHandle, std::pair<std::vector<std::uint8_t>*, long>> file_data_;

  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool thread_running_ = false;
  bool waiting_ = false;
  bool release_all_ = false;
  long sleeps_granted_ = 0;
  long sleeps_done_ = 0;
  long thread_sleeps_ = 0;
};
