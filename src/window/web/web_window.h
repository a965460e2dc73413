#pragma once
// Form1 as the page shows it: every operation the patch handlers and
// Form1's own handlers ask of the window goes to the page
// (window_operations.h). The page has already run its own file dialog when
// "Select file" runs, so the dialog's answer is given beforehand. The
// hidden RecordGrid stays here, where the handlers read it back.

#include <optional>
#include <string>

#include "patch/patch_window.h"
#include "patch/record_grid.h"
#include "window/form1_window.h"

class WebWindow final : public PatchWindow, public Form1Window {
 public:
  // What the next RunFileDialog returns: the full path of the file the
  // page's dialog picked, or nothing when it was cancelled.
  void AnswerFileDialog(std::optional<std::string> picked) { answer_ = std::move(picked); }
  // The records "Select file" listed for writing.
  int ListedRecords() const;

  // The page's file input shows every file and has no title of its own.
  void SetFileDialogFilter(const std::string&) override {}
  void SetFileDialogTitle(const std::string&) override {}
  bool RunFileDialog() override;
  std::string FileDialogTargetName() override { return targetName_; }
  void ClearFileDialogTargetName() override { targetName_.clear(); }
  // In place of the backup box the page says that the original stays as it
  // is: the browser hands back a patched copy and never changes the file.
  bool BackupCheckBoxTicked() override { return false; }
  void EnablePatchButton() override;
  void DisablePatchButton() override;
  void SetLabel1Text(const std::string& text) override;
  void SetLabel1FontColour(Colour colour) override;
  void SetRecordGridCell(int column, int row, const std::string& text) override { grid_.SetCell(column, row, text); }
  std::string RecordGridCell(int column, int row) override { return grid_.Cell(column, row); }
  int RecordGridRowCount() override { return grid_.RowCount(); }
  void SetRecordGridRowCount(int rows) override { grid_.SetRowCount(rows); }
  // The page queues the notes and shows them one after another, so the
  // handler goes on at once.
  void ShowNote(const std::string& text) override;
  // The page cannot answer while the handler runs: the answer comes as an
  // event of its own.
  std::optional<bool> AskQuestion(const std::string& text) override;

  void SetMemo1Text(const std::string& text) override;
  void AppendMemo1Text(const std::string& text) override;
  void SetCaption(const std::string& text) override;
  // The page's window is on the screen before any program starts in it,
  // and the browser closes a page without asking Form1: the opacity is kept
  // and the fade timers never tick, so no close request is ever posted.
  std::uint8_t Opacity() override { return opacity_; }
  void SetOpacity(std::uint8_t opacity) override { opacity_ = opacity; }
  void StartFadeInTimer() override {}
  void StopFadeInTimer() override {}
  void StartFadeOutTimer() override {}
  void StopFadeOutTimer() override {}
  void PostCloseRequest() override {}

 private:
  std::optional<std::string> answer_;
  std::string targetName_;
  RecordGrid grid_;
  std::uint8_t opacity_ = 255;
};
