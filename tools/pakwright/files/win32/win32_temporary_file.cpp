#include "files/temporary_file.h"

#include <windows.h>

#include <filesystem>
#include <random>

#include "console/utf8_path.h"
#include "console/win32/wide_text.h"
#include "files/win32/win32_reason.h"
#include "refusal.h"

namespace fs = std::filesystem;

namespace {

// "dist/.fix.exe.k3Xz9q": hidden where a dot hides a name, and never the
// name of a file the user keeps there.
std::string TemporaryName(const std::string& path, std::mt19937& random) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const fs::path target = PathFromUtf8(path);
  std::string hidden = ".";
  hidden.append(Utf8FromPath(target.filename())).push_back('.');
  for (int i = 0; i < 6; ++i) hidden.push_back(kLetters[random() % (sizeof kLetters - 1)]);
  const fs::path name = PathFromUtf8(hidden);
  return Utf8FromPath(target.has_parent_path() ? target.parent_path() / name : name);
}

}  // namespace

std::string WriteTemporaryBeside(const std::string& path, ByteSpan bytes, bool) {
  std::mt19937 random(std::random_device{}());
  std::string temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = TemporaryName(path, random);
    file = CreateFileW(WideFromUtf8(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) throw Refusal("cannot write " + path + ": " + LastReason());
  const auto fail = [&] {
    const std::string reason = LastReason();
    CloseHandle(file);
    DeleteFileW(WideFromUtf8(temporary).c_str());
    throw Refusal("cannot write " + path + ": " + reason);
  };
  for (std::size_t done = 0; done < bytes.size();) {
    DWORD put = 0;
    const DWORD ask = static_cast<DWORD>(std::min(bytes.size() - done, std::size_t{1} << 30));
    if (!WriteFile(file, bytes.data() + done, ask, &put, nullptr) || put == 0) fail();
    done += put;
  }
  if (!FlushFileBuffers(file)) fail();
  if (!CloseHandle(file)) {
    const std::string reason = LastReason();
    DeleteFileW(WideFromUtf8(temporary).c_str());
    throw Refusal("cannot write " + path + ": " + reason);
  }
  return temporary;
}

std::optional<std::string> RenameTemporary(const std::string& temporary, const std::string& path) {
  if (!MoveFileExW(WideFromUtf8(temporary).c_str(), WideFromUtf8(path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return LastReason();
  }
  return std::nullopt;
}

void RemoveTemporary(const std::string& temporary) { DeleteFileW(WideFromUtf8(temporary).c_str()); }
