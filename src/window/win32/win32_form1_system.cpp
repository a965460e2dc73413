#include "window/win32/win32_form1_system.h"

#include <windows.h>

#include <new>

#include "window/win32/instance_data.h"

std::optional<std::string> Win32Form1System::ReadWholeFile(const std::string& name) {
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;

  std::optional<std::string> content;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) && size.QuadPart < 0x7FFFFFFF) {
    try {
      std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
      std::size_t done = 0;
      DWORD moved = 0;
      while (done < bytes.size() &&
             ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &moved, nullptr) &&
             moved > 0) {
        done += moved;
      }
      if (done == bytes.size()) content = std::move(bytes);
    } catch (const std::bad_alloc&) {
      // Too big to hold: shown as unreadable.
    }
  }
  CloseHandle(file);
  return content;
}

std::string Win32Form1System::CreationDateText() { return ReadCreationDate(); }
