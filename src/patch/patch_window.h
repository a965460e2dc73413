#pragma once
// What the two button handlers need of the main window, and nothing more.
// The Win32 window implements it over its controls; the unit tests use a
// fake. RecordGrid's cells and rows follow the rules of record_grid.h (the
// window keeps a RecordGrid instance and forwards these calls to it).

#include <optional>
#include <string>

#include "patch/colour.h"

class PatchWindow {
 public:
  virtual ~PatchWindow() = default;

  // FileDialog: a file-open dialog owned by Form1 (existing file in an
  // existing folder, read-only box hidden, no initial folder, resizable).
  // The filter is "description|pattern".
  virtual void SetFileDialogFilter(const std::string& filter) = 0;
  virtual void SetFileDialogTitle(const std::string& title) = 0;
  // Runs the dialog, its file-name box starting with the kept target name.
  // Returns true when the user picked a file, which becomes the kept target
  // name; a cancelled dialog clears the kept name and returns false.
  virtual bool RunFileDialog() = 0;
  // The full path of the last pick, empty when there is none.
  virtual std::string FileDialogTargetName() = 0;
  // Forgets the last pick, as a cancelled dialog does.
  virtual void ClearFileDialogTargetName() = 0;

  virtual bool BackupCheckBoxTicked() = 0;

  virtual void EnablePatchButton() = 0;
  virtual void DisablePatchButton() = 0;

  virtual void SetLabel1Text(const std::string& text) = 0;
  virtual void SetLabel1FontColour(Colour colour) = 0;

  virtual void SetRecordGridCell(int column, int row, const std::string& text) = 0;
  virtual std::string RecordGridCell(int column, int row) = 0;
  virtual int RecordGridRowCount() = 0;
  virtual void SetRecordGridRowCount(int rows) = 0;

  // A message box owned by Form1, titled with its caption, one OK button,
  // no icon, brought to the foreground; returns when the user closed it.
  virtual void ShowNote(const std::string& text) = 0;
  // The same box with the buttons Yes and No, No the default. The answer,
  // true for Yes, when the window has it at once, as a message box does;
  // nothing when it will come later, to QuestionAnswered: the page's
  // program cannot wait for the page.
  virtual std::optional<bool> AskQuestion(const std::string& text) = 0;
};
