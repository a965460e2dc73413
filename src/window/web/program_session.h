#pragma once
// One patch program running in the page: its files held in memory, Form1
// as the page shows it, and the program's own handlers. The page hands in
// each file it is given and runs the handlers one at a time, as the
// program's message loop does.
//
// A failing file operation ends the program with the last-chance report:
// here the report goes to the page, and the program starts afresh, as the
// user would start it again.

#include <cstdint>
#include <optional>
#include <string>

#include "patch/byte_view.h"
#include "patch/patch_buttons.h"
#include "window/form1.h"
#include "window/web/session_files.h"
#include "window/web/web_form1_system.h"
#include "window/web/web_window.h"

class ProgramSession {
 public:
  ProgramSession();

  // Space for the next file's size bytes; the file it becomes is named by
  // the call that follows. Null when the memory cannot be had.
  // Space for the next file's size bytes; the file they become is named by
  // the call that follows. Null for a file that is not empty when the
  // memory cannot be had.
  std::uint8_t* ReceiveBytes(std::size_t size);
  // The received bytes are the patch program (or a plain IPS patch) by this
  // file name; the target and the side files' places go with the old one.
  void ProgramArrived(const std::string& name);
  // The received bytes are a side file: by its name's extension the
  // information text (.txt) or the music (.xm) beside the program.
  void SideFileArrived(const std::string& name);
  // The received bytes are the file the page's dialog picked.
  void TargetArrived(const std::string& name);

  bool HasProgram() const { return !files_.programPath.empty(); }

  // The program's start: the picture, then Form1Start (texts, caption,
  // status, music). Runs again whenever the program or a side file changes.
  void Start();
  // "Select file" with the target that arrived last, or a cancelled dialog.
  void SelectFile(bool picked);
  // "Patch!"; a completed patch hands the target's bytes to the page.
  void Patch();
  void About();

 private:
  template <typename Handler>
  void Run(Handler handler);
  // Call inside a catch block.
  void ReportLastChance();
  // The name PatchName + extension has in the working directory.
  std::string SideFileName(const std::string& extension) const;

  SessionFiles files_;
  WebWindow window_;
  WebForm1System system_;
  PatchState patch_;
  Form1Logic form1_;
  Bytes received_;
  std::optional<Bytes> infoText_;
  std::optional<Bytes> music_;
  std::string targetPath_;
};
