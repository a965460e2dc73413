#include "window/web/web_window.h"

#include "window/web/page_events.h"

int WebWindow::ListedRecords() const {
  int records = 0;
  for (int row = 0; row < grid_.RowCount(); ++row) records += grid_.Cell(kActionColumn, row) == kExecute ? 1 : 0;
  return records;
}

bool WebWindow::RunFileDialog() {
  targetName_ = answer_.value_or("");
  return answer_.has_value();
}

void WebWindow::EnablePatchButton() { SendNumberToPage("PatchButton", 1); }

void WebWindow::DisablePatchButton() { SendNumberToPage("PatchButton", 0); }

void WebWindow::SetLabel1Text(const std::string& text) { SendTextToPage("Label1Text", text); }

void WebWindow::SetLabel1FontColour(Colour colour) {
  SendNumberToPage("Label1Colour", colour.red << 16 | colour.green << 8 | colour.blue);
}

void WebWindow::ShowNote(const std::string& text) { SendTextToPage("Note", text); }

void WebWindow::SetMemo1Text(const std::string& text) { SendTextToPage("Memo1Text", text); }

void WebWindow::AppendMemo1Text(const std::string& text) { SendTextToPage("Memo1Append", text); }

void WebWindow::SetCaption(const std::string& text) { SendTextToPage("Caption", text); }
