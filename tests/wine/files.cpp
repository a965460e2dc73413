/*
 * Supplies the checks, the trace output and the file helpers that the driver and its cases are
 * built on. A failed check throws DriverFailure, which ends the case and leaves cleaning up to
 * destructors. Paths are turned into Windows form once by WindowsPath; the other helpers join and
 * cut them at backslashes only.
 */
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "driver.h"

void Check(bool ok, const std::string& what) {
  if (!ok) throw DriverFailure(what);
}

void Trace(const std::string& what) {
  // Set on the first call, so times count from the first traced line, not from the start of the
  // process.
  static const DWORD start = GetTickCount();
  std::printf("[%6lu ms] %s\n", static_cast<unsigned long>(GetTickCount() - start), what.c_str());
  std::fflush(stdout);
}

namespace {

std::string Visible(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\0') out += "\\0";
    else out += c;
  }
  return out;
}

}  // namespace

void CheckEqual(const std::string& actual, const std::string& expected, const std::string& what) {
  if (actual != expected) {
    throw DriverFailure(what + ":\n  expected \"" + Visible(expected) + "\"\n  actual   \"" + Visible(actual) + "\"");
  }
}

std::string WindowsPath(const std::string& path) {
  // ctest hands over Unix paths; Wine maps the Unix root to drive Z:.
  std::string out = (!path.empty() && path[0] == '/') ? "Z:" + path : path;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// A subfolder is emptied by the same function, which also creates it again at its end; the caller
// then removes it. Deletions that fail are not reported.
void MakeEmptyFolder(const std::string& path) {
  // Only the flat folders this driver makes: their files, then the folder.
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(JoinPath(path, "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string full = JoinPath(path, name);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        MakeEmptyFolder(full);
        RemoveDirectoryA(full.c_str());
      } else {
        // DeleteFileA refuses a read-only file, so the attribute is cleared first.
        SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(full.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  // Make the parents too.
  for (std::size_t slash = path.find('\\', 3); slash != std::string::npos; slash = path.find('\\', slash + 1)) {
    // The search starts at index 3, behind the drive root: "Z:\work\case" makes "Z:\work" here and
    // the whole path below. Folders that already exist just make the call fail.
    CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
  }
  CreateDirectoryA(path.c_str(), nullptr);
}

Bytes ReadBytes(const std::string& path) {
  // Sharing reads and writes lets a case read a file that another program still has open, if that
  // program shares it too.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  Check(file != INVALID_HANDLE_VALUE, "cannot open " + path);
  Bytes bytes(GetFileSize(file, nullptr), '\0');
  DWORD moved = 0;
  const BOOL ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &moved, nullptr);
  // Closed before the check, which may throw.
  CloseHandle(file);
  Check(ok && moved == bytes.size(), "cannot read " + path);
  return bytes;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  Check(file != INVALID_HANDLE_VALUE, "cannot create " + path);
  DWORD moved = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &moved, nullptr);
  CloseHandle(file);
  Check(ok && moved == bytes.size(), "cannot write " + path);
}

bool FileExists(const std::string& path) {
  // A folder of that name counts as no file.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
