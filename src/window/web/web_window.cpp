/*
 * Turns calls on the window into operations sent to the page, while the file dialog and the record
 * count are answered from state kept here. AnswerFileDialog has to set the answer before
 * RunFileDialog reads it.
 */
#include "window/web/web_window.h"

#include "window/web/window_operations.h"

int WebWindow::ListedRecords() const {
  int records = 0;
  for (int row = 0; row < grid_.RowCount(); ++row) records += grid_.Cell(kActionColumn, row) == kExecute ? 1 : 0;
  return records;
}

bool WebWindow::RunFileDialog() {
  // The answer is not used up: another run without a new AnswerFileDialog returns the same one. A
  // cancelled dialog empties the target name.
  targetName_ = answer_.value_or("");
  return answer_.has_value();
}

void WebWindow::EnablePatchButton() { SendToPage(WindowOperation::SetPatchButtonEnabled, {.number = 1}); }

void WebWindow::DisablePatchButton() { SendToPage(WindowOperation::SetPatchButtonEnabled, {.number = 0}); }

void WebWindow::SetLabel1Text(const std::string& text) { SendToPage(WindowOperation::SetLabel1Text, {.text = text}); }

void WebWindow::SetLabel1FontColour(Colour colour) {
  // Packs the colour as 0xRRGGBB: red 255, green 128, blue 0 gives 16744448, which a double holds
  // exactly.
  SendToPage(WindowOperation::SetLabel1FontColour,
             {.number = static_cast<double>(colour.red << 16 | colour.green << 8 | colour.blue)});
}

void WebWindow::ShowNote(const std::string& text) { SendToPage(WindowOperation::ShowNote, {.text = text}); }

std::optional<bool> WebWindow::AskQuestion(const std::string& text) {
  SendToPage(WindowOperation::AskQuestion, {.text = text});
  // Nullopt means no answer yet, as distinct from false for No.
  return std::nullopt;
}

void WebWindow::SetMemo1Text(const std::string& text) { SendToPage(WindowOperation::SetMemo1Text, {.text = text}); }

void WebWindow::AppendMemo1Text(const std::string& text) { SendToPage(WindowOperation::AppendMemo1Text, {.text = text}); }

void WebWindow::SetCaption(const std::string& text) { SendToPage(WindowOperation::SetCaption, {.text = text}); }
