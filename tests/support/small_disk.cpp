/*
 * Makes a private temporary folder and mounts a size-limited tmpfs on it; a step that fails
 * records its reason and ends the constructor, and the destructor undoes just the steps that
 * succeeded.
 */
#include "small_disk.h"

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

SmallDisk::SmallDisk(std::uint64_t bytes) {
  std::string pattern = (std::filesystem::temp_directory_path() / "form-small-disk-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) {
    refusal_ = std::string("no folder for the disk: ") + std::strerror(errno);
    return;
  }
  // Set before mounting, so the folder is removed even when the mount is refused.
  folder_ = name.data();
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    refusal_ = std::string("mounting a tmpfs was refused: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

SmallDisk::~SmallDisk() {
  // A lazy unmount succeeds even while files on the disk are still open.
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  if (!folder_.empty()) ::rmdir(folder_.c_str());
}

std::uint64_t SmallDisk::FreeBytes() const {
  struct statvfs info {};
  if (::statvfs(folder_.c_str(), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}
