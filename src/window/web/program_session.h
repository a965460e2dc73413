#pragma once
// One patch program running in the page: its files held in memory, Form1
// as the page shows it, and the program's own handlers. The page hands in
// its events (page_vocabulary.h) one at a time, as the program's message
// loop runs its handlers, each with the file the user chose for it.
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
#include "window/web/page_vocabulary.h"
#include "window/web/session_files.h"
#include "window/web/web_form1_system.h"
#include "window/web/web_window.h"

class ProgramSession {
 public:
  ProgramSession();

  // Space for the size bytes of the file that comes with the next event.
  // Null for a file that is not empty when the memory cannot be had.
  std::uint8_t* ReceiveBytes(std::size_t size);
  // Runs the page's event; fileName names the file received for it, if
  // one was. number is the event's own: the answer of QuestionAnswered.
  void Handle(PageEvent event, const std::string& fileName, std::int32_t number);

 private:
  bool HasProgram() const { return !files_.programPath.empty(); }

  // The patch program (or a plain IPS patch) by this file name; the target
  // and the side files' places go with the old one. One whose payload the
  // program could not run is refused at once, naming why, and the page
  // then has no program.
  void ProgramArrived(Bytes program, const std::string& name);
  // A side file: by its name's extension the information text (.txt) or
  // the music (.xm) beside the program.
  void SideFileArrived(Bytes file, const std::string& name);
  // The program's start: the picture, then Form1Start (texts, caption,
  // status, music). Runs again whenever the program or a side file changes.
  void Start();
  // "Select file" with the target the page's dialog picked, or a cancelled
  // dialog. The patch program itself as the target is refused before the
  // handler runs, so nothing changes.
  void SelectFile(std::optional<Bytes> target, const std::string& name);
  // The answer to the program's question, which finishes "Select file".
  void Answer(bool patchAnyway);
  // The records "Select file" found to write, for the status line's tip.
  void ShowRecordCount();
  // A chosen target the program lets go of, as a cancelled dialog does.
  void DropTarget();
  // The program's bytes as the user chose them.
  ByteSpan ChosenProgram() const;
  // "Patch!"; a completed patch hands the target's bytes to the page.
  void Patch();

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
  // The file received for the next event.
  std::optional<Bytes> received_;
  // The program was a plain IPS patch, now behind the zero prefix.
  bool plainIps_ = false;
  std::optional<Bytes> infoText_;
  std::optional<Bytes> music_;
  std::string targetPath_;
  // The target's name as the page gave it, for the patched copy.
  std::string targetName_;
};
