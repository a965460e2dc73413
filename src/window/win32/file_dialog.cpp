/*
 * Converts the filter to the system's form, lends the dialog local buffers, and copies the picked
 * path into targetName_ before they go.
 */
#include "window/win32/file_dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

namespace {

// The dialog wants "description\0pattern\0...\0\0".
std::vector<char> SystemFilter(const std::string& filter) {
  std::vector<char> text(filter.begin(), filter.end());
  std::replace(text.begin(), text.end(), '|', '\0');
  // The first zero ends the last pattern, the second the whole list: "Text|*.txt" becomes
  // "Text\0*.txt\0\0".
  text.push_back('\0');
  text.push_back('\0');
  return text;
}

// Room for long paths; the dialog reports a pick that does not fit rather
// than cutting it.
constexpr std::size_t kFileNameRoom = 32768;

}  // namespace

bool FileDialog::Run() {
  std::vector<char> filter = SystemFilter(filter_);
  std::vector<char> fileName(kFileNameRoom, '\0');
  // Copies at most 32767 characters, so the zero-filled buffer keeps its terminator.
  std::copy_n(targetName_.begin(), std::min(targetName_.size(), kFileNameRoom - 1), fileName.begin());

  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner_;
  dialog.lpstrFilter = filter.data();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = fileName.data();
  dialog.nMaxFile = static_cast<DWORD>(fileName.size());
  dialog.lpstrTitle = title_.empty() ? nullptr : title_.c_str();
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER |
                 OFN_ENABLESIZING;

  // Zero comes back for a failure as well as for a cancel, so a path too long for the buffer also
  // clears the name.
  if (!GetOpenFileNameA(&dialog)) {
    targetName_.clear();
    return false;
  }
  targetName_ = fileName.data();
  return true;
}
