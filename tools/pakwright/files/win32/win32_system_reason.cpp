/*
 * Turns a Windows error code into the words that end a message. A code in the table gets its fixed
 * POSIX text; any other goes to FormatMessageW, whose sentence is trimmed, and one Windows has no
 * text for still yields its number.
 */
#include "files/system_reason.h"

#include <windows.h>

#include "console/win32/wide_text.h"

namespace {

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW's headers lack.
constexpr DWORD kQuotaExceeded = 1295;

// The Windows codes of failures Linux knows, with its strerror texts.
constexpr struct {
  DWORD error;
  const char* reason;
} kPosixWords[] = {
    {ERROR_FILE_NOT_FOUND, "No such file or directory"},
    {ERROR_PATH_NOT_FOUND, "No such file or directory"},
    {ERROR_INVALID_DRIVE, "No such file or directory"},
    {ERROR_BAD_NETPATH, "No such file or directory"},
    {ERROR_ACCESS_DENIED, "Permission denied"},
    {ERROR_NOT_ENOUGH_MEMORY, "Cannot allocate memory"},
    {ERROR_OUTOFMEMORY, "Cannot allocate memory"},
    {ERROR_WRITE_PROTECT, "Read-only file system"},
    {ERROR_NOT_SAME_DEVICE, "Invalid cross-device link"},
    {ERROR_HANDLE_DISK_FULL, "No space left on device"},
    {ERROR_DISK_FULL, "No space left on device"},
    {ERROR_FILE_EXISTS, "File exists"},
    {ERROR_ALREADY_EXISTS, "File exists"},
    {ERROR_DIR_NOT_EMPTY, "Directory not empty"},
    {ERROR_FILENAME_EXCED_RANGE, "File name too long"},
    {ERROR_DIRECTORY, "Not a directory"},
    {kQuotaExceeded, "Disk quota exceeded"},
    {ERROR_CRC, "Input/output error"},
    {ERROR_READ_FAULT, "Input/output error"},
    {ERROR_WRITE_FAULT, "Input/output error"},
    {ERROR_DEVICE_NOT_CONNECTED, "No such device"},
};

std::string SystemWords(DWORD error) {
  wchar_t* text = nullptr;
  // The system allocates the text itself and stores its address through the buffer argument, hence
  // the cast. Inserts are ignored because no arguments are passed for placeholders such as %1.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0) return "system error " + std::to_string(error);
  std::wstring words(text, length);
  // The text is copied by now; a buffer FormatMessageW allocated is the caller's to release, with
  // LocalFree.
  LocalFree(text);
  // The system ends its sentences with a full stop and a line break; a
  // reason ends a message of ours.
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' ' ||
                            words.back() == L'.')) {
    words.pop_back();
  }
  return Utf8FromWide(words);
}

}  // namespace

// Callers cast GetLastError's DWORD to int; casting back restores the same code, even one above
// the int range.
std::string SystemReason(int code) {
  const auto error = static_cast<DWORD>(code);
  for (const auto& [known, reason] : kPosixWords) {
    if (known == error) return reason;
  }
  return SystemWords(error);
}
