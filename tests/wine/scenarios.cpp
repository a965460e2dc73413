// The end-to-end cases: each starts its own copy of form.exe, under its
// own name (so captions differ between cases running side by side), in a
// folder of its own.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <regex>

#include "driver.h"
#include "failure_scenarios.h"
#include "identity_scenarios.h"
#include "patch/resource_names.h"
#include "scenarios.h"

namespace {

const Bytes kNoRecords = PayloadOf(IpsBuilder());

// The date text the program carries, read from its resource the way the
// program does: up to the first zero byte.
std::string CreationDateOf(const std::string& exe) {
  HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  Check(module != nullptr, "cannot load the resources of " + exe);
  HRSRC resource = FindResourceA(module, kDateResourceName, RT_RCDATA);
  Check(resource != nullptr, std::string("no ") + kDateResourceName + " resource");
  Check(SizeofResource(module, resource) == kDateResourceSize,
        std::string(kDateResourceName) + " is not " + std::to_string(kDateResourceSize) + " bytes");
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, resource)));
  std::string text(bytes, strnlen(bytes, kDateResourceSize));
  FreeLibrary(module);
  return text;
}

std::string GeneratedText(const FormUnderTest& form) {
  return " The following executable patch was created by\r\n"
         " Marrowind's Pakwright program!\r\n"
         " Parameters:\r\n"
         " Date of creation: " + CreationDateOf(form.Path()) + "\r\n"
         " The size of the patch: " + std::to_string(ReadBytes(form.Path()).size()) + " bites\r\n"
         " Name of patch: " + form.Caption() + ".exe";
}

void CloseAndExpectExitCode0(FormUnderTest& form) {
  form.RequestClose();
  CheckEqual(std::to_string(form.WaitForExit(20000)), "0", "exit code");
}

std::string SizeOf(const RECT& r) { return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top); }

std::string PlaceText(const RECT& r) { return std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + SizeOf(r); }

RECT PlaceRect(const ControlPlace& place) {
  return {place.left, place.top, place.left + place.width, place.top + place.height};
}

// Start-up state shared by every fresh window: texts, states, and every
// control at its place in the table.
void ExpectFreshWindow(FormUnderTest& form) {
  CheckEqual(form.ControlText(kLabel1Id), "     Status: waiting...", "Label1");
  Check(form.ControlEnabled(kSelectFileButtonId) && form.ControlEnabled(kPatchButtonId) &&
            form.ControlEnabled(kAboutButtonId),
        "all three buttons enabled at start");
  CheckEqual(form.ControlText(kSelectFileButtonId), "Select file", "button text");
  CheckEqual(form.ControlText(kPatchButtonId), "Patch!", "button text");
  CheckEqual(form.ControlText(kAboutButtonId), "About...", "button text");
  CheckEqual(form.ControlText(kBackupCheckBoxId), "Create a backup copy of the file", "check box text");
  Check(!form.Checked(kBackupCheckBoxId), "backup box unchecked at start");
  RECT client;
  GetClientRect(form.Form1(), &client);
  CheckEqual(SizeOf(client), SizeOf(PlaceRect(kMainPanelPlace)), "client area");
  for (const Form1Control& control : kForm1Controls) {
    CheckEqual(PlaceText(form.ControlRectInParent(control.id)), PlaceText(PlaceRect(control.place)),
               std::string(control.name) + "'s place on MainPanel");
  }
}

// Centred on the monitor that holds the mouse pointer; its size cannot be
// changed, not even by asking from outside.
void ExpectPlacedAndFixed(FormUnderTest& form) {
  RECT outer;
  GetWindowRect(form.Form1(), &outer);
  POINT pointer;
  GetCursorPos(&pointer);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromPoint(pointer, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& area = monitor.rcWork;
  const long dx = (outer.left + outer.right) - (area.left + area.right);
  const long dy = (outer.top + outer.bottom) - (area.top + area.bottom);
  Check(dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2, "Form1 is not centred on its monitor");

  const LONG style = GetWindowLongA(form.Form1(), GWL_STYLE);
  Check((style & (WS_THICKFRAME | WS_MAXIMIZEBOX)) == 0, "Form1 has a sizing frame or a maximize box");
  SetWindowPos(form.Form1(), nullptr, 0, 0, outer.right - outer.left + 100, outer.bottom - outer.top + 100,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT after;
  GetWindowRect(form.Form1(), &after);
  CheckEqual(SizeOf(after), SizeOf(outer), "Form1's size after a request to grow");
}

// Without fix.txt the generated text; the window fades in to full
// opacity; a close request at full opacity is refused and starts the
// fade-out, which ends in an accepted close.
void StartupGeneratedFadeAndClose(const Args& args) {
  FormUnderTest form(args.formExe, args.folder, "startup.exe", kNoRecords);
  form.Start(args.folder);
  CheckEqual(form.ControlText(kMemo1Id), GeneratedText(form), "Memo1");
  ExpectFreshWindow(form);
  ExpectPlacedAndFixed(form);
  // The default build's date: "MM/DD/YYYY H:MM:SS" and three spaces.
  const std::string date = CreationDateOf(form.Path());
  const std::string shape = std::regex_replace(date, std::regex("[0-9]"), "9");
  Check(shape == "99/99/9999 9:99:99   " || shape == "99/99/9999 99:99:99   ", "creation date \"" + date + "\"");

  form.WaitForOpacity(255);
  form.RequestClose();
  Sleep(50);
  Check(form.Form1Alive(), "a close request at full opacity was accepted");
  int lowest = 255;
  int samples = 0;
  while (form.Form1Alive()) {
    const int opacity = form.Opacity();
    if (!form.Form1Alive()) break;
    lowest = std::min(lowest, opacity);
    ++samples;
    Check(opacity >= 10, "the window closed below opacity 10");
    Sleep(2);
  }
  Check(lowest <= 15, "the window closed at opacity " + std::to_string(lowest));
  Check(samples > 5, "the window closed without fading out");
  CheckEqual(std::to_string(form.WaitForExit(20000)), "0", "exit code");
}

// A close request in the middle of the fade-in is refused; the fade-out
// takes over from there and still ends in an accepted close.
void CloseDuringFadeIn(const Args& args) {
  FormUnderTest form(args.formExe, args.folder, "midfade.exe", kNoRecords);
  form.Start(args.folder);
  Check(WaitUntil([&] { return form.Opacity() >= 60; }), "the fade-in does not run");
  const int atRequest = form.Opacity();
  form.RequestClose();
  Sleep(20);
  Check(form.Form1Alive(), "a close request in the fade-in was accepted at once");
  // From the request on the opacity only falls (a tick or two may come
  // between reading it and the request).
  int highest = 0;
  for (int sample = 0; sample < 50; ++sample, Sleep(5)) {
    const int opacity = form.Opacity();
    if (!form.Form1Alive()) break;
    highest = std::max(highest, opacity);
  }
  Check(highest <= atRequest + 10, "the fade-in went on after the close request: " + std::to_string(atRequest) +
                                       " rose to " + std::to_string(highest));
  CheckEqual(std::to_string(form.WaitForExit(20000)), "0", "exit code");
}

// fix.txt in the working directory replaces the generated text, up to
// its first zero byte; one that cannot be read leaves Memo1 empty. Started
// from another folder, where only a folder of that name stands, the
// program shows the generated text.
void StartupTexts(const Args& args) {
  const std::string infoFile = JoinPath(args.folder, "texts.txt");
  WriteBytes(infoFile, std::string("Read me.\r\nSecond line.\0hidden", 29));
  {
    FormUnderTest form(args.formExe, args.folder, "texts.exe", kNoRecords);
    form.Start(args.folder);
    CheckEqual(form.ControlText(kMemo1Id), "Read me.\r\nSecond line.", "Memo1 with texts.txt");
    CheckEqual(form.Caption(), "texts", "caption");
    CloseAndExpectExitCode0(form);
  }
  {
    HANDLE lock = CreateFileA(infoFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    Check(lock != INVALID_HANDLE_VALUE, "cannot lock texts.txt");
    FormUnderTest form(args.formExe, args.folder, "texts.exe", kNoRecords);
    form.Start(args.folder);
    CheckEqual(form.ControlText(kMemo1Id), "", "Memo1 with an unreadable texts.txt");
    CloseAndExpectExitCode0(form);
    CloseHandle(lock);
  }
  {
    const std::string elsewhere = JoinPath(args.folder, "elsewhere");
    MakeEmptyFolder(elsewhere);
    CreateDirectoryA(JoinPath(elsewhere, "texts.txt").c_str(), nullptr);
    FormUnderTest form(args.formExe, args.folder, "texts.exe", kNoRecords);
    form.Start(elsewhere);
    CheckEqual(form.ControlText(kMemo1Id), GeneratedText(form), "Memo1 from another working directory");
    CloseAndExpectExitCode0(form);
  }
}

}  // namespace

PatchCase DemoPatch() {
  PatchCase c;
  for (int i = 0; i < 64; ++i) c.original += static_cast<char>('a' + i % 26);
  c.payload = PayloadOf(IpsBuilder()
                            .Plain(4, "ABCD")
                            .Run(20, 5, 0xEE)
                            .Plain(5, "Z")       // overlaps the first: the later one wins
                            .Run(30, 0, 0x11)    // writes nothing
                            .Plain(70, "END"));  // behind the end: the target grows
  c.expected = c.original;
  c.expected.replace(4, 4, "AZCD");
  c.expected.replace(20, 5, std::string(5, '\xEE'));
  c.expected.resize(70, '\0');
  c.expected += "END";
  return c;
}

namespace {

void SelectTarget(FormUnderTest& form, const std::string& target) {
  form.Click(kSelectFileButtonId);
  form.PickFile(form.WaitForFileDialog(), target);
  form.WaitForLabel1("     Status: file selected!");
}

void PatchFlow(const Args& args, bool backup) {
  DemoPatchProgram demo(args, backup ? "withbackup.exe" : "nobackup.exe");
  const PatchCase& c = demo.patch;
  FormUnderTest& form = demo.form;
  const std::string& target = demo.target;
  form.Start(args.folder);

  SelectTarget(form, target);
  Check(form.ControlEnabled(kPatchButtonId), "Patch! enabled after the selection");
  Check(FileExists(form.SelfCopyPath()), "SelfCopy made by Select file");
  CheckEqual(ReadBytes(target), c.original, "the target after Select file");

  if (backup) form.Tick(kBackupCheckBoxId);
  form.Click(kPatchButtonId);
  if (backup) form.ExpectNote("Backup copy of the file: game.dat_backup");
  form.ExpectNote("Operation completed!");
  form.WaitForLabel1("     Status: done!");
  Check(!form.ControlEnabled(kPatchButtonId), "Patch! disabled after patching");
  Check(!FileExists(form.SelfCopyPath()), "SelfCopy deleted by Patch!");
  CheckEqual(ReadBytes(target), c.expected, "the patched target");
  if (backup) {
    CheckEqual(ReadBytes(target + "_backup"), c.original, "TargetBackup");
  } else {
    Check(!FileExists(target + "_backup"), "no TargetBackup without the box ticked");
  }
  CloseAndExpectExitCode0(form);
}

void PatchWithoutBackup(const Args& args) { PatchFlow(args, false); }
void PatchWithBackup(const Args& args) { PatchFlow(args, true); }

// "Patch!" before any selection; a cancelled dialog, also after a good
// selection, which it loses; the dialog starts with the last pick.
void DialogCancelled(const Args& args) {
  DemoPatchProgram demo(args, "cancel.exe");
  const PatchCase& c = demo.patch;
  FormUnderTest& form = demo.form;
  const std::string& target = demo.target;
  form.Start(args.folder);

  form.Click(kPatchButtonId);
  form.ExpectNote("Please open the file...");

  form.Click(kSelectFileButtonId);
  HWND dialog = form.WaitForFileDialog();
  CheckEqual(form.FileDialogName(dialog), "", "file-name box before any pick");
  // Resizable, without the read-only box (chx1).
  Check((GetWindowLongA(dialog, GWL_STYLE) & WS_THICKFRAME) != 0, "the file dialog cannot be resized");
  HWND readOnly = GetDlgItem(dialog, 0x410);
  Check(readOnly == nullptr || !IsWindowVisible(readOnly), "the file dialog shows the read-only box");
  form.CancelFileDialog(dialog);
  form.ExpectNote("Please open the file!");
  CheckEqual(form.ControlText(kLabel1Id), "     Status: waiting...", "Label1 after a cancelled dialog");

  SelectTarget(form, target);
  // The dialog opens in the last pick's folder with its name in the box:
  // confirming it as it stands selects the same file again.
  DeleteFileA(form.SelfCopyPath().c_str());
  form.Click(kSelectFileButtonId);
  dialog = form.WaitForFileDialog();
  CheckEqual(form.FileDialogName(dialog), "game.dat", "file-name box starts with the last pick");
  form.PickFile(dialog, form.FileDialogName(dialog));
  Check(WaitUntil([&] { return FileExists(form.SelfCopyPath()); }), "SelfCopy made by the second Select file");
  form.WaitForLabel1("     Status: file selected!");

  form.Click(kSelectFileButtonId);
  form.CancelFileDialog(form.WaitForFileDialog());
  form.ExpectNote("Please open the file!");
  form.Click(kPatchButtonId);
  form.ExpectNote("Please open the file...");
  CheckEqual(ReadBytes(target), c.original, "the target after cancelled runs");
  CloseAndExpectExitCode0(form);
}

// A target that another program holds open without sharing cannot be
// opened for writing: the last-chance report names the error, and the
// program ends with exit code 1.
void LockedTarget(const Args& args) {
  DemoPatchProgram demo(args, "locked.exe");
  const PatchCase& c = demo.patch;
  FormUnderTest& form = demo.form;
  const std::string& target = demo.target;
  HANDLE lock = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  Check(lock != INVALID_HANDLE_VALUE, "cannot lock the target");
  form.Start(args.folder);

  form.Click(kSelectFileButtonId);
  form.PickFile(form.WaitForFileDialog(), target);
  const Box report = form.WaitForBox(BoxOwner::Nobody);
  Check(report.text.rfind("Exception FileError in module locked.exe at ", 0) == 0,
        "report text: " + report.text);
  Check(report.text.ends_with(".\nI/O error 32."), "report text: " + report.text);
  CheckEqual(report.title, "locked", "report title");
  Check((GetWindowLongA(report.window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, "the report is not system-modal");
  form.Dismiss(report);
  CheckEqual(std::to_string(form.WaitForExit(20000)), "1", "exit code after the report");
  CloseHandle(lock);
  CheckEqual(ReadBytes(target), c.original, "the locked target");
}

// SelfCopy made by "Select file" goes with the first close request.
void SelfCopyGoneOnClose(const Args& args) {
  DemoPatchProgram demo(args, "selfcopy.exe");
  const PatchCase& c = demo.patch;
  FormUnderTest& form = demo.form;
  const std::string& target = demo.target;
  form.Start(args.folder);
  form.WaitForOpacity(255);
  SelectTarget(form, target);
  Check(FileExists(form.SelfCopyPath()), "SelfCopy made by Select file");
  form.RequestClose();
  Check(WaitUntil([&] { return !FileExists(form.SelfCopyPath()); }, 5000), "SelfCopy deleted by the close request");
  Check(form.Form1Alive(), "the window still fades out");
  CheckEqual(std::to_string(form.WaitForExit(20000)), "0", "exit code");
  CheckEqual(ReadBytes(target), c.original, "the target after closing");
}

// The first close request deletes SelfCopy at once, so a "Patch!" pressed
// during the fade-out finds it gone: a file failure, reported last-chance.
void PatchDuringFadeOut(const Args& args) {
  DemoPatchProgram demo(args, "fadeout.exe");
  const PatchCase& c = demo.patch;
  FormUnderTest& form = demo.form;
  const std::string& target = demo.target;
  form.Start(args.folder);
  form.WaitForOpacity(255);
  SelectTarget(form, target);
  // Both are queued before the fade-out's first tick: they arrive in order.
  form.RequestClose();
  form.Click(kPatchButtonId);
  const Box report = form.WaitForBox(BoxOwner::Nobody);
  Check(report.text.rfind("Exception FileError in module fadeout.exe at ", 0) == 0, "report text: " + report.text);
  Check(report.text.ends_with(".\nFile not found."), "report text: " + report.text);
  CheckEqual(report.title, "fadeout", "report title");
  form.Dismiss(report);
  CheckEqual(std::to_string(form.WaitForExit(20000)), "1", "exit code after the report");
  CheckEqual(ReadBytes(target), c.original, "the target");
}

// The keyboard works the window as in a dialog: "Select file" has the
// focus at start, Enter presses it, Tab moves on.
void Keyboard(const Args& args) {
  FormUnderTest form(args.formExe, args.folder, "keys.exe", kNoRecords);
  form.Start(args.folder);
  Check(WaitUntil([&] { return form.FocusedControl() == kSelectFileButtonId; }, 5000),
        "focus at start on " + std::to_string(form.FocusedControl()));
  form.PressKey(VK_RETURN);
  form.CancelFileDialog(form.WaitForFileDialog());
  form.ExpectNote("Please open the file!");
  Check(WaitUntil([&] { return form.FocusedControl() == kSelectFileButtonId; }, 5000),
        "focus back on Select file, not on " + std::to_string(form.FocusedControl()));
  form.PressKey(VK_TAB);
  Check(WaitUntil([&] { return form.FocusedControl() == kPatchButtonId; }, 5000),
        "Tab moves to Patch!, not to " + std::to_string(form.FocusedControl()));
  form.PressKey(VK_SPACE);
  form.ExpectNote("Please open the file...");
  CloseAndExpectExitCode0(form);
}

void About(const Args& args) {
  FormUnderTest form(args.formExe, args.folder, "about.exe", kNoRecords);
  form.Start(args.folder);
  form.Click(kAboutButtonId);
  const Box box = form.WaitForBox(BoxOwner::Form1);
  CheckEqual(box.title, "about", "about box title");
  const std::string start =
      "The following executable patch was created by\r\nMarrowind Pakwright program version 1.0.2\r\n\r\n";
  Check(box.text.rfind(start, 0) == 0, "about text: " + box.text);
  Check(box.text.find("\r\nWebsite: ") != std::string::npos && box.text.find("\r\nForum: ") != std::string::npos,
        "about text: " + box.text);
  form.Dismiss(box);
  CloseAndExpectExitCode0(form);
}

// How many of Label1's pixels on the screen are drawn in a strong blue and
// in a strong green. Core pixels of the status text carry its colour; the
// button-face background and black text count as neither.
struct LabelInk {
  int blue = 0;
  int green = 0;
};

LabelInk Label1Ink(FormUnderTest& form) {
  Sleep(300);  // let the label repaint after its change
  const RECT rect = form.ControlScreenRect(kLabel1Id);
  HDC screen = GetDC(nullptr);
  LabelInk ink;
  for (LONG y = rect.top; y < rect.bottom; ++y) {
    for (LONG x = rect.left; x < rect.right; ++x) {
      const COLORREF pixel = GetPixel(screen, x, y);
      const int r = GetRValue(pixel), g = GetGValue(pixel), b = GetBValue(pixel);
      if (b >= 128 && 3 * r <= b && 3 * g <= b) ++ink.blue;
      if (g >= 64 && 3 * r <= g && 3 * b <= g) ++ink.green;
    }
  }
  ReleaseDC(nullptr, screen);
  return ink;
}

// The status line's colour as the user sees it: the default text colour
// while waiting, blue once a file is selected, green when done. Runs alone,
// so no other case's window stands in front of this one.
void StatusColours(const Args& args) {
  DemoPatchProgram demo(args, "colours.exe");
  FormUnderTest& form = demo.form;
  const std::string& target = demo.target;
  form.Start(args.folder);
  form.WaitForOpacity(255);

  LabelInk ink = Label1Ink(form);
  Check(ink.blue == 0 && ink.green == 0, "Label1 is neither blue nor green while waiting");

  SelectTarget(form, target);
  ink = Label1Ink(form);
  Check(ink.blue >= 10 && ink.green == 0,
        "Label1 blue after Select file (" + std::to_string(ink.blue) + " blue, " +
            std::to_string(ink.green) + " green pixels)");

  form.Click(kPatchButtonId);
  form.ExpectNote("Operation completed!");
  form.WaitForLabel1("     Status: done!");
  ink = Label1Ink(form);
  Check(ink.green >= 10 && ink.blue == 0,
        "Label1 green after Patch! (" + std::to_string(ink.blue) + " blue, " +
            std::to_string(ink.green) + " green pixels)");
  CloseAndExpectExitCode0(form);
}

void Screenshot(const Args& args) {
  FormUnderTest form(args.formExe, args.folder, "Demo patch.exe", kNoRecords);
  form.Start(args.folder);
  form.WaitForOpacity(255);
  HoldForScreenshotAndClose(form, args.folder);
}

}  // namespace

void HoldForScreenshot(const RECT& area, const std::string& folder) {
  Sleep(300);
  WriteBytes(JoinPath(folder, "ready.tmp"),
             std::to_string(area.right - area.left) + " " + std::to_string(area.bottom - area.top) + " " +
                 std::to_string(area.left) + " " + std::to_string(area.top) + "\n");
  MoveFileA(JoinPath(folder, "ready.tmp").c_str(), JoinPath(folder, "ready.txt").c_str());
  Check(WaitUntil([&] { return FileExists(JoinPath(folder, "done.txt")); }, 60000), "no screenshot taken");
}

void HoldForScreenshotAndClose(FormUnderTest& form, const std::string& folder) {
  Sleep(300);
  RECT outer;
  GetWindowRect(form.Form1(), &outer);
  HoldForScreenshot(outer, folder);
  CloseAndExpectExitCode0(form);
}


const std::map<std::string, Scenario>& Scenarios() {
  static const std::map<std::string, Scenario> scenarios{
      {"startup-generated-fade-close", StartupGeneratedFadeAndClose},
      {"close-during-fade-in", CloseDuringFadeIn},
      {"startup-texts", StartupTexts},
      {"patch-without-backup", PatchWithoutBackup},
      {"patch-with-backup", PatchWithBackup},
      {"dialog-cancelled", DialogCancelled},
      {"locked-target", LockedTarget},
      {"selfcopy-gone-on-close", SelfCopyGoneOnClose},
      {"patch-during-fade-out", PatchDuringFadeOut},
      {"keyboard", Keyboard},
      {"about", About},
      {"screenshot", Screenshot},
      {"picture", PictureShown},
      {"status-colours", StatusColours},
      {"small-disk-target", TargetOnASmallDisk},
      {"small-disk-program", ProgramOnASmallDisk},
      {"payload-cut-short", PayloadCutShort},
      {"earlier-backup-held", EarlierBackupHeld},
      {"identity-original", IdentityOriginal},
      {"identity-already-patched", IdentityAlreadyPatched},
      {"identity-wrong-file", IdentityWrongFile},
      {"identity-damaged", IdentityDamaged},
      {"identity-result-check", IdentityResultCheck},
      {"identity-screenshot", IdentityScreenshot},
  };
  return scenarios;
}
