#include "files/path_facts.h"

#include <windows.h>

#include <filesystem>
#include <string>

#include "console/utf8_path.h"
#include "console/win32/wide_text.h"
#include "files/win32/last_reason.h"
#include "refusal.h"

namespace fs = std::filesystem;

namespace {

// Closes the handle it holds.
struct Handle {
  HANDLE handle;
  ~Handle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

// A handle for looking only (no access to the bytes, so no other
// program's sharing stands in the way), to a folder as well as a file;
// with follow, through a symbolic link to what it names.
HANDLE OpenToLook(const std::wstring& path, bool follow) {
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_DRIVE ||
         error == ERROR_BAD_NETPATH;
}

// The path a handle's file has in the end, through every link, in the form
// a user writes it: without the "\\?\" the system puts in front, unless
// the path is too long to go without it.
std::string FinalPath(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length);
  }
  if (path.size() < MAX_PATH + 4 && path.starts_with(L"\\\\?\\UNC\\")) {
    return Utf8FromWide(L"\\\\" + path.substr(8));
  }
  if (path.size() < MAX_PATH + 4 && path.starts_with(L"\\\\?\\")) return Utf8FromWide(path.substr(4));
  return Utf8FromWide(path);
}

std::int64_t Ticks(const LARGE_INTEGER& time) { return time.QuadPart; }

fs::path FolderOf(const fs::path& path) {
  const fs::path parent = path.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

PathFacts LookAt(const std::string& path) {
  PathFacts facts;
  facts.file = path;
  const std::wstring name = WideFromUtf8(path);
  const Handle file{OpenToLook(name, true)};
  if (file.handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Nothing there yet, or a link to nothing; the system itself takes
    // "new\..\fix.exe" for fix.exe.
    if (IsMissing(error)) return facts;
    throw Refusal("cannot look at " + path + ": " + SystemReason(static_cast<int>(error)));
  }
  switch (GetFileType(file.handle)) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_PIPE:
      facts.kind = PathKind::Device;
      facts.deviceKind = "a FIFO";  // a named pipe, as Linux calls its kind
      return facts;
    default:
      facts.kind = PathKind::Device;
      facts.deviceKind = "a device";
      return facts;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file.handle, &information)) {
    throw Refusal("cannot look at " + path + ": " + LastReason());
  }
  facts.identity = {information.dwVolumeSerialNumber,
                    (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    facts.kind = PathKind::Folder;
    return facts;
  }
  FILE_BASIC_INFO times{};
  if (!GetFileInformationByHandleEx(file.handle, FileBasicInfo, &times, sizeof times)) {
    throw Refusal("cannot look at " + path + ": " + LastReason());
  }
  facts.kind = PathKind::File;
  // Where the bytes are: a symbolic link's file, which is replaced while
  // the link stays. Windows shows a link by its reparse point, Wine does
  // not; the final path is the file's on both.
  if (const std::string real = FinalPath(file.handle); !real.empty()) facts.file = real;
  facts.size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  facts.names = information.nNumberOfLinks;
  facts.stamp = {Ticks(times.LastWriteTime), Ticks(times.ChangeTime)};
  return facts;
}

std::optional<std::string> ReplaceProblem(const PathFacts& facts) {
  const std::wstring file = WideFromUtf8(facts.file);
  if (facts.kind == PathKind::File) {
    // Read-only, or not ours to change: what the owner keeps from being
    // changed is not replaced either. A file another program holds without
    // letting it go is found here too, before anything is written.
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return SystemReason(ERROR_ACCESS_DENIED);
    }
    const Handle writable{CreateFileW(file.c_str(), GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (writable.handle == INVALID_HANDLE_VALUE) return LastReason();
  }
  // The nearest folder there is: the file's own, or the one the missing
  // folders are made in.
  fs::path folder = FolderOf(PathFromUtf8(facts.file));
  for (;;) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return Utf8FromPath(folder) + " is a file, not a folder";
      break;
    }
    const DWORD error = GetLastError();
    const fs::path outer = FolderOf(folder);
    if (!IsMissing(error) || outer == folder) return std::nullopt;
    folder = outer;
  }
  // A folder that lets no file be made in it: asked of the folder itself.
  const Handle addable{CreateFileW(folder.c_str(), FILE_ADD_FILE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (addable.handle == INVALID_HANDLE_VALUE) {
    return "the folder " + Utf8FromPath(folder) + " cannot be written in (" + LastReason() + ")";
  }
  return std::nullopt;
}
