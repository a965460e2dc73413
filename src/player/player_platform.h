// What the player needs of the operating system: the waveform output device,
// its private heap, one thread with a sleep, and the file and resource
// services of the two non-memory song sources. The player's control logic
// reaches the system only through this interface, so it runs unchanged on a
// simulated device in the unit tests.
#pragma once

#include <cstddef>
#include <cstdint>

// An opaque system object (device, heap, thread, file); null means none.
using PlatformHandle = void*;

class PlayerPlatform {
 public:
  virtual ~PlayerPlatform() = default;

  // Opens the default output device for the player's output format
  // (output_format.h), with no callback. null when there is no usable device.
  virtual PlatformHandle OpenOutputDevice() = 0;
  // Hands the ring to the device as one buffer that loops forever. Does
  // nothing without a device.
  virtual void PrepareRing(PlatformHandle device, void* ring, std::uint32_t bytes) = 0;
  // Starts the device looping over the prepared ring; false on failure and
  // without a device.
  virtual bool StartRing(PlatformHandle device) = 0;
  // Bytes played since the ring started (grows past the ring's size).
  virtual std::uint32_t PlayedBytes(PlatformHandle device) = 0;
  // Stops the device, releases the ring and closes the device.
  virtual void CloseOutputDevice(PlatformHandle device) = 0;

  // A growable private heap; null when it cannot be created.
  virtual PlatformHandle CreateHeap() = 0;
  // A zero-filled block, or null when the heap cannot grow. Only the loading
  // thread allocates, so the heap needs no locking of its own.
  virtual void* HeapAllocZeroed(PlatformHandle heap, std::size_t bytes) = 0;
  // Frees the heap and everything taken from it.
  virtual void DestroyHeap(PlatformHandle heap) = 0;

  // Creates a thread running entry(context) at once, with the default
  // stack; null on failure.
  virtual PlatformHandle StartThread(void (*entry)(void* context), void* context) = 0;
  // Raises the thread so that mixing keeps ahead of the device.
  virtual void MakeTimeCritical(PlatformHandle thread) = 0;
  // Waits, without a time-out, until the thread has ended.
  virtual void WaitForThread(PlatformHandle thread) = 0;
  // Releases the handle; the thread itself may still be running.
  virtual void CloseThread(PlatformHandle thread) = 0;
  virtual void Sleep(std::uint32_t milliseconds) = 0;

  // Opens an existing file for reading, shared for reading; null on failure.
  virtual PlatformHandle OpenSongFile(const char* name) = 0;
  // Reads up to count bytes; a short read leaves the rest of destination as
  // it was.
  virtual void ReadSongFile(PlatformHandle file, void* destination, std::uint32_t count) = 0;
  // origin 0: from the start, 1: from the current offset.
  virtual void SeekSongFile(PlatformHandle file, std::int32_t offset, std::uint32_t origin) = 0;
  virtual void CloseSongFile(PlatformHandle file) = 0;

  // Finds the raw-data resource called name (a text, or an integer
  // identifier in the resource form) in the given module (0 = the program).
  // False when there is none.
  virtual bool FindSongResource(const void* name, std::uintptr_t module, const void** data,
                                std::int32_t* length) = 0;
};

// The platform of this build (the real system in form.exe).
PlayerPlatform& SystemPlayerPlatform();

// The platform the player uses: the system's unless a test put another in.
PlayerPlatform& ActivePlayerPlatform();
// Tests put a simulated platform in; null goes back to the system's.
void UsePlayerPlatform(PlayerPlatform* platform);
