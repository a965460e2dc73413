#pragma once
// Form1 on Win32: builds the window and its controls, routes their events
// to the handlers, and offers the handlers the window operations they
// need. Lives until the program ends.

#include <windows.h>

#include <cstdint>
#include <string>

#include "patch/colour.h"
#include "patch/patch_buttons.h"
#include "patch/patch_window.h"
#include "patch/record_grid.h"
#include "window/form1.h"
#include "window/form1_controls.h"
#include "window/form1_window.h"
#include "window/win32/file_dialog.h"
#include "window/win32/message_target.h"

class FileRoutines;
class Form1System;

class Win32Form1 : public Form1Window, public PatchWindow {
 public:
  // Builds the window, still invisible, and runs Form1Start.
  Win32Form1(HINSTANCE instance, Form1System& system, FileRoutines& files);
  ~Win32Form1() override;
  Win32Form1(const Win32Form1&) = delete;
  Win32Form1& operator=(const Win32Form1&) = delete;

  HWND Handle() const { return form1_; }
  void Show();

  // Form1Window
  void SetMemo1Text(const std::string& text) override;
  void AppendMemo1Text(const std::string& text) override;
  void SetLabel1Text(const std::string& text) override;
  void SetCaption(const std::string& text) override;
  std::uint8_t Opacity() override { return opacity_; }
  void SetOpacity(std::uint8_t opacity) override;
  void StartFadeInTimer() override;
  void StopFadeInTimer() override;
  void StartFadeOutTimer() override;
  void StopFadeOutTimer() override;
  void PostCloseRequest() override;
  void ShowNote(const std::string& text) override;

  // PatchWindow
  void SetFileDialogFilter(const std::string& filter) override { fileDialog_.SetFilter(filter); }
  void SetFileDialogTitle(const std::string& title) override { fileDialog_.SetTitle(title); }
  bool RunFileDialog() override { return fileDialog_.Run(); }
  std::string FileDialogTargetName() override { return fileDialog_.TargetName(); }
  void ClearFileDialogTargetName() override { fileDialog_.ClearTargetName(); }
  bool BackupCheckBoxTicked() override;
  void EnablePatchButton() override { EnableWindow(Control(kPatchButtonId), TRUE); }
  void DisablePatchButton() override;
  void SetLabel1FontColour(Colour colour) override;
  void SetRecordGridCell(int column, int row, const std::string& text) override {
    recordGrid_.SetCell(column, row, text);
  }
  std::string RecordGridCell(int column, int row) override { return recordGrid_.Cell(column, row); }
  int RecordGridRowCount() override { return recordGrid_.RowCount(); }
  void SetRecordGridRowCount(int rows) override { recordGrid_.SetRowCount(rows); }
  std::optional<bool> AskQuestion(const std::string& text) override;

 private:
  // Form1 itself: close requests, timers, size limits.
  struct FrameTarget : MessageTarget {
    explicit FrameTarget(Win32Form1& owner) : owner(owner) {}
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    Win32Form1& owner;
  };
  // MainPanel: the raised edge, the clicks and the colours of its controls.
  struct PanelTarget : MessageTarget {
    explicit PanelTarget(Win32Form1& owner) : owner(owner) {}
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    Win32Form1& owner;
  };
  // PictureBox: its background is the picture's pattern brush.
  struct PictureTarget : MessageTarget {
    explicit PictureTarget(Win32Form1& owner) : owner(owner) {}
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    Win32Form1& owner;
  };

  void CreateForm1();
  void CreateControls();
  // One control of the table on MainPanel, in its kind's window class.
  void CreateControl(const Form1Control& control);
  HWND Control(ControlId id) const { return GetDlgItem(mainPanel_, id); }
  // Whether window is one of the table's push buttons.
  bool IsPushButton(HWND window) const;
  void MakeNotResizable();
  void OnCommand(int id, int notification);
  LRESULT OnControlColour(HDC dc, HWND control);
  void SetTimerRunning(int id, bool run, bool& running);

  HINSTANCE instance_;
  FileRoutines& files_;
  PatchState patchState_;
  Form1Logic logic_;

  FrameTarget frameTarget_{*this};
  PanelTarget panelTarget_{*this};
  PictureTarget pictureTarget_{*this};

  HWND form1_ = nullptr;
  HWND mainPanel_ = nullptr;
  // The control with the keyboard focus while Form1 is inactive.
  HWND focused_ = nullptr;
  // Held for the patch handlers only; never shown, so it has no window.
  RecordGrid recordGrid_;
  FileDialog fileDialog_;

  HFONT controlFont_ = nullptr;
  HBITMAP picture_ = nullptr;
  HBRUSH pictureBrush_ = nullptr;
  HICON icon_ = nullptr;
  HICON smallIcon_ = nullptr;

  std::string memo1Text_;
  COLORREF label1Colour_ = 0;
  std::uint8_t opacity_ = 255;
  bool fadeInRunning_ = false;
  bool fadeOutRunning_ = false;
  // Form1's outer size once it is fixed; zero until then.
  SIZE fixedSize_{0, 0};
};
