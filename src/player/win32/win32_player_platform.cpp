// The player's system services on Windows: winmm waveform output over one
// looping buffer, a private Win32 heap, a plain Win32 thread, and the file
// and resource services of the song sources.
#include <windows.h>
#include <mmsystem.h>

#include <new>

#include "player/output_format.h"
#include "player/player_platform.h"

namespace {

// The one buffer header; it lives as long as the process, like the ring.
WAVEHDR RingHeader;

// CreateThread hands its routine one pointer: the entry and its argument
// travel in a record of their own, which the new thread takes over.
struct ThreadStart {
  void (*Entry)(void*);
  void* Context;
};

// The record is copied to the stack and freed before the entry runs, so nothing is left to release
// however long the entry takes. WINAPI gives the routine the calling convention CreateThread
// requires.
DWORD WINAPI ThreadTrampoline(LPVOID parameter) {
  auto* start = static_cast<ThreadStart*>(parameter);
  const ThreadStart taken = *start;
  delete start;
  taken.Entry(taken.Context);
  return 0;
}

HWAVEOUT Device(PlatformHandle device) { return static_cast<HWAVEOUT>(device); }
HANDLE Handle(PlatformHandle handle) { return handle; }

class Win32PlayerPlatform final : public PlayerPlatform {
 public:
  // Null stands for no usable device; PrepareRing and StartRing check for it. CALLBACK_NULL asks
  // for no notifications, so progress is read by polling PlayedBytes.
  PlatformHandle OpenOutputDevice() override {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = kOutputChannels;
    format.nSamplesPerSec = kFrameRate;
    // For PCM, the block size must be one whole frame and the byte rate the frame rate times that
    // size.
    format.nAvgBytesPerSec = kFrameRate * kFrameBytes;
    format.nBlockAlign = kFrameBytes;
    format.wBitsPerSample = kBitsPerSample;
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
      return 0;
    }
    return device;
  }

  // The header is filled even without a device. It points at the caller's ring and copies nothing,
  // so the ring must stay in place while the device plays.
  void PrepareRing(PlatformHandle device, void* ring, std::uint32_t bytes) override {
    RingHeader = WAVEHDR{};
    RingHeader.lpData = static_cast<LPSTR>(ring);
    RingHeader.dwBufferLength = bytes;
    // Both flags on one header make this single buffer the whole loop, so it repeats without being
    // queued again.
    RingHeader.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    RingHeader.dwLoops = 0xFFFFFFFF;
    if (device != nullptr) waveOutPrepareHeader(Device(device), &RingHeader, sizeof RingHeader);
  }

  // Needs PrepareRing first, since waveOutWrite accepts only a prepared header.
  bool StartRing(PlatformHandle device) override {
    return device != nullptr &&
           waveOutWrite(Device(device), &RingHeader, sizeof RingHeader) == MMSYSERR_NOERROR;
  }

  // Samples are converted to bytes: at 4 bytes a frame, sample 1000 gives 4000. A failed query
  // reads as 0.
  std::uint32_t PlayedBytes(PlatformHandle device) override {
    MMTIME time{};
    time.wType = TIME_BYTES;
    if (waveOutGetPosition(Device(device), &time, sizeof time) != MMSYSERR_NOERROR) return 0;
    // A driver may answer in another unit than the one asked for.
    if (time.wType == TIME_SAMPLES) return time.u.sample * kFrameBytes;
    return time.u.cb;
  }

  void CloseOutputDevice(PlatformHandle device) override {
    // The reset must come first: it ends the loop and hands the buffer back, and a header still
    // queued cannot be unprepared.
    waveOutReset(Device(device));
    waveOutUnprepareHeader(Device(device), &RingHeader, sizeof RingHeader);
    waveOutClose(Device(device));
  }

  PlatformHandle CreateHeap() override {
    // A maximum size of 0 lets the heap grow as needed.
    return HeapCreate(0, 0, 0);
  }

  void* HeapAllocZeroed(PlatformHandle heap, std::size_t bytes) override {
    // HEAP_NO_SERIALIZE skips the heap's lock, so two threads must not allocate from the same heap
    // at once. Failure gives null.
    return HeapAlloc(Handle(heap), HEAP_ZERO_MEMORY | HEAP_NO_SERIALIZE, bytes);
  }

  // Frees every block of the heap at once, so pointers into it end here.
  void DestroyHeap(PlatformHandle heap) override { HeapDestroy(Handle(heap)); }

  PlatformHandle StartThread(void (*entry)(void*), void* context) override {
    auto* start = new (std::nothrow) ThreadStart{entry, context};
    if (start == nullptr) return nullptr;
    HANDLE thread = CreateThread(nullptr, 0, ThreadTrampoline, start, 0, nullptr);
    // The trampoline frees the record only if the thread starts; otherwise it is still owned here.
    if (thread == nullptr) delete start;
    return thread;
  }

  void MakeTimeCritical(PlatformHandle thread) override {
    SetThreadPriority(Handle(thread), THREAD_PRIORITY_TIME_CRITICAL);
  }

  void WaitForThread(PlatformHandle thread) override {
    WaitForSingleObject(Handle(thread), INFINITE);
  }

  // Gives up the handle only; it neither stops the thread nor waits for it.
  void CloseThread(PlatformHandle thread) override { CloseHandle(Handle(thread)); }

  // The leading :: picks the system's function; without it this method would call itself.
  void Sleep(std::uint32_t milliseconds) override { ::Sleep(milliseconds); }

  PlatformHandle OpenSongFile(const char* name) override {
    HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    // CreateFileA reports failure as INVALID_HANDLE_VALUE, which is not null, so it is turned into
    // the null that callers can test.
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
  }

  void ReadSongFile(PlatformHandle file, void* destination, std::uint32_t count) override {
    DWORD read = 0;
    ReadFile(Handle(file), destination, count, &read, nullptr);
  }

  void SeekSongFile(PlatformHandle file, std::int32_t offset, std::uint32_t origin) override {
    // Origin 0 counts from the start, any other value from the current position, where a negative
    // offset moves back.
    SetFilePointer(Handle(file), offset, nullptr, origin == 0 ? FILE_BEGIN : FILE_CURRENT);
  }

  void CloseSongFile(PlatformHandle file) override { CloseHandle(Handle(file)); }

  // The data found belongs to the module and is not freed by the caller. When the resource is not
  // found or not loaded, both outputs stay untouched.
  bool FindSongResource(const void* name, std::uintptr_t module, const void** data,
                        std::int32_t* length) override {
    HMODULE owner = reinterpret_cast<HMODULE>(module);
    HRSRC found = FindResourceA(owner, static_cast<LPCSTR>(name), RT_RCDATA);
    if (found == nullptr) return false;
    HGLOBAL loaded = LoadResource(owner, found);
    if (loaded == nullptr) return false;
    *length = static_cast<std::int32_t>(SizeofResource(owner, found));
    *data = LockResource(loaded);
    return *data != nullptr;
  }
};

}  // namespace

PlayerPlatform& SystemPlayerPlatform() {
  // Built on the first call; every later call returns the same object.
  static Win32PlayerPlatform platform;
  return platform;
}
