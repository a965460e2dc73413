#pragma once
// The Wine test driver: starts a copy of form.exe and works it the way a
// user does, through its windows only: finds Form1 by its caption, reads
// its controls, clicks, answers the file dialog and the message boxes,
// asks it to close and waits for its exit code.

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "ips_builder.h"
#include "window/form1_controls.h"

using Bytes = std::string;

struct DriverFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A time-stamped line on the output, to see where a slow case waits.
void Trace(const std::string& what);

void Check(bool ok, const std::string& what);
void CheckEqual(const std::string& actual, const std::string& expected, const std::string& what);

// Files, with Windows paths.
std::string WindowsPath(const std::string& path);
std::string JoinPath(const std::string& folder, const std::string& name);
void MakeEmptyFolder(const std::string& path);
Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
bool FileExists(const std::string& path);

// The payload an IPS builder has put together, ended by "EOF".
inline Bytes PayloadOf(const IpsBuilder& ips) {
  const std::vector<std::uint8_t> bytes = ips.End();
  return Bytes(bytes.begin(), bytes.end());
}

// A message box of the program: its title and its text.
struct Box {
  HWND window = nullptr;
  std::string title;
  std::string text;
};

enum class BoxOwner { Form1, Nobody };

class FormUnderTest {
 public:
  // Copies form.exe to folder\name and appends the payload behind its
  // image (whose last four bytes must be zero, completing the signature).
  FormUnderTest(const std::string& formExe, const std::string& folder, const std::string& name,
                const Bytes& payload);
  ~FormUnderTest();
  FormUnderTest(const FormUnderTest&) = delete;
  FormUnderTest& operator=(const FormUnderTest&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& Caption() const { return caption_; }
  std::string SelfCopyPath() const { return path_ + "_backup"; }

  // Starts the program in workingFolder and waits for Form1 to show.
  void Start(const std::string& workingFolder);
  // Starts the program in workingFolder and waits for nothing.
  void Launch(const std::string& workingFolder);
  // True while a window of the program other than a message box shows.
  bool Form1Shown();
  HWND Form1() const { return form1_; }

  std::string ControlText(int id);
  // Where the control stands on the screen.
  RECT ControlScreenRect(int id);
  // Where it stands in its parent's client area.
  RECT ControlRectInParent(int id);
  bool ControlEnabled(int id);
  void Click(int id);
  // The control with the keyboard focus in the program, 0 when none.
  int FocusedControl();
  // A key pressed and released on the focused control.
  void PressKey(WORD key);
  void Tick(int id);
  bool Checked(int id);
  // 255 when the window is not layered (fully opaque).
  int Opacity();
  void WaitForOpacity(int opacity);
  // Waits until Label1 reads text.
  void WaitForLabel1(const std::string& text);

  HWND WaitForFileDialog();
  std::string FileDialogName(HWND dialog);
  void PickFile(HWND dialog, const std::string& path);
  void CancelFileDialog(HWND dialog);

  Box WaitForBox(BoxOwner owner);
  void Dismiss(const Box& box);
  // Waits for a box of Form1, checks its title and text, closes it.
  void ExpectNote(const std::string& text);
  // Waits for a question of Form1, checks its title, text and buttons (Yes
  // and No, No the default, no icon) and answers it; gives it back, gone.
  Box ExpectQuestion(const std::string& text, bool yes);
  // Waits for the question as ExpectQuestion, and leaves it open.
  Box WaitForQuestion(const std::string& text);
  void Answer(const Box& question, bool yes);

  void RequestClose();
  bool Form1Alive() { return IsWindow(form1_) != FALSE; }
  // The exit code; fails when the program is still running after ms.
  DWORD WaitForExit(DWORD ms);

 private:
  HWND Control(int id);

  std::string path_;
  std::string caption_;
  PROCESS_INFORMATION process_{};
  HWND form1_ = nullptr;
};

// Polls until done() or the time is up; false on time-out.
template <class Done>
bool WaitUntil(Done done, DWORD ms = 20000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    Sleep(5);
  }
  return true;
}
