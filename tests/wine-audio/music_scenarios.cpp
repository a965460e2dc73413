// The music of the real form.exe, end to end. Each case runs a copy called
// fix.exe in its own folder; the sound the program gives the device goes to
// the capture file named by FORM_CAPTURE (ALSA's file plugin), and the
// module to play is the one named by FORM_MODULE. The checks on the sound
// itself follow in compare_capture.py; these cases check what the window
// side shows: music starts before the window, a missing, empty, broken or
// misplaced module gives a working window and silence, and a module that
// cannot be opened gives the last-chance report and no window.
#include <windows.h>

#include <cstdlib>
#include <map>
#include <string>

#include "driver.h"
#include "scenarios.h"

namespace {

const Bytes kNoRecords = PayloadOf(IpsBuilder());

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  Check(value != nullptr, std::string(name) + " is not set");
  return WindowsPath(value);
}

std::string CapturePath() { return Environment("FORM_CAPTURE"); }

// Size of the capture file; -1 when the device was never opened.
long long CaptureBytes() {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExA(CapturePath().c_str(), GetFileExInfoStandard, &data) == FALSE) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void CloseAndExpectExitCode0(FormUnderTest& form) {
  form.RequestClose();
  CheckEqual(std::to_string(form.WaitForExit(20000)), "0", "exit code");
}

// The program plays the module beside it from before its window shows
// until it ends; the capture is compared with the reference afterwards.
void MusicPlays(const Args& args) {
  DeleteFileA(CapturePath().c_str());
  FormUnderTest form(args.formExe, args.folder, "fix.exe", kNoRecords);
  WriteBytes(JoinPath(args.folder, "fix.xm"), ReadBytes(Environment("FORM_MODULE")));
  form.Start(args.folder);
  // The device is opened in the start-up handler, before the window shows.
  Check(CaptureBytes() >= 0, "no sound device was opened before the window showed");
  Check(WaitUntil([] { return CaptureBytes() > 200000; }), "the music does not play");
  Sleep(1500);
  CloseAndExpectExitCode0(form);
  Trace(std::to_string(CaptureBytes()) + " bytes of sound captured");
}

// No music, and the window works as ever.
void ExpectSilence(const Args& args, const std::string& workingFolder) {
  DeleteFileA(CapturePath().c_str());
  FormUnderTest form(args.formExe, args.folder, "fix.exe", kNoRecords);
  form.Start(workingFolder);
  CheckEqual(form.ControlText(kLabel1Id), "     Status: waiting...", "Label1");
  form.WaitForOpacity(255);
  CloseAndExpectExitCode0(form);
  // A module that fails to load may open the device, but nothing is played.
  Check(CaptureBytes() <= 0, "sound was played: " + std::to_string(CaptureBytes()) + " bytes");
}

void NoModule(const Args& args) { ExpectSilence(args, args.folder); }

void EmptyModule(const Args& args) {
  WriteBytes(JoinPath(args.folder, "fix.xm"), "");
  ExpectSilence(args, args.folder);
}

void BrokenModule(const Args& args) {
  WriteBytes(JoinPath(args.folder, "fix.xm"), "Extended Module: but nothing after it");
  ExpectSilence(args, args.folder);
}

void FolderNamedLikeTheModule(const Args& args) {
  Check(CreateDirectoryA(JoinPath(args.folder, "fix.xm").c_str(), nullptr) != FALSE,
        "cannot make the folder fix.xm");
  ExpectSilence(args, args.folder);
}

// The module lies beside the program, but the program is started from
// another working folder: it looks only there.
void ModuleBesideProgramOnly(const Args& args) {
  WriteBytes(JoinPath(args.folder, "fix.xm"), ReadBytes(Environment("FORM_MODULE")));
  const std::string elsewhere = JoinPath(args.folder, "elsewhere");
  CreateDirectoryA(elsewhere.c_str(), nullptr);
  ExpectSilence(args, elsewhere);
}

// A module held open by another program without sharing cannot be opened
// for reading and writing: the report names the error, no window shows,
// and the program ends with exit code 1.
void LockedModule(const Args& args) {
  DeleteFileA(CapturePath().c_str());
  FormUnderTest form(args.formExe, args.folder, "fix.exe", kNoRecords);
  const std::string module = JoinPath(args.folder, "fix.xm");
  WriteBytes(module, ReadBytes(Environment("FORM_MODULE")));
  HANDLE lock = CreateFileA(module.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  Check(lock != INVALID_HANDLE_VALUE, "cannot lock the module");
  form.Launch(args.folder);
  const Box report = form.WaitForBox(BoxOwner::Nobody);
  Check(report.text.rfind("Exception FileError in module fix.exe at ", 0) == 0,
        "report text: " + report.text);
  Check(report.text.ends_with(".\nI/O error 32."), "report text: " + report.text);
  Check(!form.Form1Shown(), "the window showed before the report");
  form.Dismiss(report);
  CheckEqual(std::to_string(form.WaitForExit(20000)), "1", "exit code after the report");
  CloseHandle(lock);
  Check(CaptureBytes() < 0, "the sound device was opened");
}

}  // namespace

const std::map<std::string, Scenario>& Scenarios() {
  static const std::map<std::string, Scenario> cases = {
      {"music-plays", MusicPlays},
      {"music-no-module", NoModule},
      {"music-empty-module", EmptyModule},
      {"music-broken-module", BrokenModule},
      {"music-folder-module", FolderNamedLikeTheModule},
      {"music-other-working-folder", ModuleBesideProgramOnly},
      {"music-locked-module", LockedModule},
  };
  return cases;
}
