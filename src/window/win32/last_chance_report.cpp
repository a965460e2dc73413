#include "window/win32/last_chance_report.h"

#include <windows.h>

#include <atomic>
#include <exception>
#include <string>

#include "patch/file_name.h"
#include "patch/file_routines.h"
#include "patch/last_chance_report.h"
#include "patch/patch_buttons.h"
#include "window/patch_name.h"

namespace {

// Read by every window procedure; written once, from whichever thread fails.
std::atomic<bool> reportBegun{false};

}  // namespace

bool LastChanceReportBegun() noexcept { return reportBegun; }

void ShowLastChanceReport() noexcept {
  reportBegun = true;
  // Building the text may itself fail (no memory): the box must still come
  // up and the exit code must still be 1.
  std::string text = "Exception in module";
  std::string title = "Error";
  try {
    const std::string program = SystemFileRoutines().ProgramPath();
    text = LastChanceReportForCurrentException(FileNameOf(program));
    // The application's title, as every other box of the program shows it.
    title = PatchNameOf(program);
  } catch (...) {
  }
  // No close request comes now, so SelfCopy goes here as it would there.
  // Before the box rather than after: the box may wait for the user
  // indefinitely, and a program ended meanwhile from outside (the task
  // list, logging off) would leave SelfCopy behind.
  DeleteSelfCopyAfterFailure(SystemFileRoutines());
  MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
  ExitProcess(1);
}

void InstallLastChanceReport() noexcept {
  std::set_terminate([] {
    if (std::current_exception()) {
      try {
        std::rethrow_exception(std::current_exception());
      } catch (...) {
        ShowLastChanceReport();
      }
    }
    ExitProcess(1);
  });
}
