#pragma once
// FileDialog: the explorer-style, resizable file-open dialog. It accepts
// only an existing file in an existing folder, hides the read-only box,
// starts in no particular folder, and keeps the last pick as the target
// name, with which its file-name box starts the next time.

#include <windows.h>

#include <string>

class FileDialog {
 public:
  // "description|pattern", entries joined by "|".
  void SetFilter(const std::string& filter) { filter_ = filter; }
  void SetTitle(const std::string& title) { title_ = title; }
  void SetOwner(HWND owner) { owner_ = owner; }

  // True when the user picked a file; a cancelled dialog clears the kept
  // target name.
  bool Run();
  const std::string& TargetName() const { return targetName_; }
  void ClearTargetName() { targetName_.clear(); }

 private:
  HWND owner_ = nullptr;
  std::string filter_;
  std::string title_;
  std::string targetName_;
};
