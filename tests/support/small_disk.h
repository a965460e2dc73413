#pragma once
// A small file system of its own for a test, to fill up for real: a tmpfs
// of the given size mounted on a fresh folder, unmounted and removed again
// at the end. Mounting needs root (as in CI); where it is refused the disk
// is not there and the test skips.

#include <cstdint>
#include <string>

class SmallDisk {
 public:
  explicit SmallDisk(std::uint64_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  // Why it is not mounted, for the skip message.
  const std::string& Refusal() const { return refusal_; }
  // A name on the disk.
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  std::uint64_t FreeBytes() const;

 private:
  std::string folder_;
  bool mounted_ = false;
  std::string refusal_;
};
