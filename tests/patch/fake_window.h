#pragma once
// The window as the handlers see it: records what they show and lets a test
// choose what the dialog, the check box and the question answer.

#include <optional>
#include <string>
#include <vector>

#include "patch/patch_window.h"
#include "patch/record_grid.h"

class FakeWindow : public PatchWindow {
 public:
  // What the next RunFileDialog picks; nothing means the user cancels.
  std::optional<std::string> nextPick;
  bool backupTicked = false;
  // What the question answers at once; nothing leaves it waiting, as the
  // page does.
  std::optional<bool> answer = false;

  std::string filter;
  std::string title;
  std::string targetName;
  bool patchButtonEnabled = true;
  std::string label1 = "     Status: waiting...";
  std::optional<Colour> label1Colour;
  std::vector<std::string> notes;
  std::vector<std::string> questions;
  RecordGrid grid;

  void SetFileDialogFilter(const std::string& text) override { filter = text; }
  void SetFileDialogTitle(const std::string& text) override { title = text; }
  bool RunFileDialog() override {
    targetName = nextPick.value_or("");
    return nextPick.has_value();
  }
  std::string FileDialogTargetName() override { return targetName; }
  void ClearFileDialogTargetName() override { targetName.clear(); }
  bool BackupCheckBoxTicked() override { return backupTicked; }
  void EnablePatchButton() override { patchButtonEnabled = true; }
  void DisablePatchButton() override { patchButtonEnabled = false; }
  void SetLabel1Text(const std::string& text) override { label1 = text; }
  void SetLabel1FontColour(Colour colour) override { label1Colour = colour; }
  void SetRecordGridCell(int column, int row, const std::string& text) override { grid.SetCell(column, row, text); }
  std::string RecordGridCell(int column, int row) override { return grid.Cell(column, row); }
  int RecordGridRowCount() override { return grid.RowCount(); }
  void SetRecordGridRowCount(int rows) override { grid.SetRowCount(rows); }
  void ShowNote(const std::string& text) override { notes.push_back(text); }
  std::optional<bool> AskQuestion(const std::string& text) override {
    questions.push_back(text);
    return answer;
  }
};
