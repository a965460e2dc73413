// The cases where a file operation fails for real: disks too small for
// the copies or the patch (small file systems mounted for the case by
// on_small_disk.sh), a payload cut short, a backup held by another
// program. Whatever the user is told, nothing of theirs may be left
// half-done: no cut-off copy under a backup's name, no half-patched
// target, no SelfCopy once the program has ended.
#include <windows.h>

#include "driver.h"
#include "failure_scenarios.h"

namespace {

Bytes Pattern(std::size_t size) {
  Bytes bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return bytes;
}

void SelectTarget(FormUnderTest& form, const std::string& target) {
  form.Click(kSelectFileButtonId);
  form.PickFile(form.WaitForFileDialog(), target);
}

// The last-chance report naming text, then the end with exit code 1.
void ExpectReportAndExitCode1(FormUnderTest& form, const std::string& text) {
  const Box report = form.WaitForBox(BoxOwner::Nobody);
  Check(report.text.rfind("Exception FileError in module " + form.Caption() + ".exe at ", 0) == 0,
        "report text: " + report.text);
  Check(report.text.ends_with(".\n" + text + "."), "report text: " + report.text);
  form.Dismiss(report);
  CheckEqual(std::to_string(form.WaitForExit(20000)), "1", "exit code after the report");
}

void RequireSmallDisk(const Args& args) {
  Check(!args.smallDisk.empty(), "this case runs on a small disk: on_small_disk.sh mounts one");
}

}  // namespace

// The target on a disk of 512 KiB, 300 KiB of it the target, and a patch
// that would make it grow past the disk; the backup box ticked. The backup
// copy fails part-way and leaves nothing; the growth, written before any
// existing byte, fails with "Disk full": the target is the original file.
void TargetOnASmallDisk(const Args& args) {
  RequireSmallDisk(args);
  IpsBuilder ips;
  ips.Plain(16, "ABC").Plain(1000, "DEF").Run(5000, 100, 'x');
  for (std::uint32_t i = 0; i < 7; ++i) ips.Run(300 * 1024 + i * 65535, 65535, 'G');
  FormUnderTest form(args.formExe, args.folder, "smalldisk.exe", PayloadOf(ips));
  const std::string target = JoinPath(args.smallDisk, "target.bin");
  const Bytes original = Pattern(300 * 1024);
  WriteBytes(target, original);
  form.Start(args.folder);

  SelectTarget(form, target);
  form.WaitForLabel1("     Status: file selected!");
  form.Tick(kBackupCheckBoxId);
  form.Click(kPatchButtonId);
  form.ExpectNote("Backup copy of the file target.bin_backup has not been created!");
  ExpectReportAndExitCode1(form, "Disk full");

  Check(!FileExists(target + "_backup"), "a partial TargetBackup is left behind");
  const Bytes after = ReadBytes(target);
  CheckEqual(std::to_string(after.size()), std::to_string(original.size()), "the target's size");
  Check(after == original, "the target is not the original file");
  Check(!FileExists(form.SelfCopyPath()), "SelfCopy is left behind after the report");
}

// The program's folder on a disk that holds the program but not its copy:
// SelfCopy fails part-way and leaves nothing, so opening it fails.
void ProgramOnASmallDisk(const Args& args) {
  RequireSmallDisk(args);
  FormUnderTest form(args.formExe, args.smallDisk, "tinydisk.exe", PayloadOf(IpsBuilder().Plain(1, "x")));
  const std::string target = JoinPath(args.folder, "game.dat");
  WriteBytes(target, "0123456789");
  form.Start(args.smallDisk);

  SelectTarget(form, target);
  form.ExpectNote("Backup copy of the file tinydisk.exe_backup as not been created!");
  ExpectReportAndExitCode1(form, "File not found");

  Check(!FileExists(form.SelfCopyPath()), "a partial SelfCopy is left behind");
  CheckEqual(ReadBytes(target), "0123456789", "the target");
}

// A payload without its end marker: "Select file" fails with "End of
// file", with SelfCopy still open; the report deletes it all the same.
void PayloadCutShort(const Args& args) {
  const std::vector<std::uint8_t> cut = IpsBuilder().Plain(4, "ABCD").Unfinished();
  FormUnderTest form(args.formExe, args.folder, "cutshort.exe", Bytes(cut.begin(), cut.end()));
  const std::string target = JoinPath(args.folder, "game.dat");
  WriteBytes(target, "0123456789");
  form.Start(args.folder);

  SelectTarget(form, target);
  ExpectReportAndExitCode1(form, "End of file");

  Check(!FileExists(form.SelfCopyPath()), "SelfCopy is left behind after the report");
  CheckEqual(ReadBytes(target), "0123456789", "the target");
}

// The user's earlier TargetBackup, held open by another program: the copy
// fails before it touches it, so it stays whole, and patching goes on.
void EarlierBackupHeld(const Args& args) {
  FormUnderTest form(args.formExe, args.folder, "heldbackup.exe", PayloadOf(IpsBuilder().Plain(1, "xy")));
  const std::string target = JoinPath(args.folder, "game.dat");
  const std::string backup = target + "_backup";
  WriteBytes(target, "0123456789");
  WriteBytes(backup, "the user's earlier backup");
  const HANDLE holder = CreateFileA(backup.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  Check(holder != INVALID_HANDLE_VALUE, "cannot hold the earlier backup");
  form.Start(args.folder);

  SelectTarget(form, target);
  form.WaitForLabel1("     Status: file selected!");
  form.Tick(kBackupCheckBoxId);
  form.Click(kPatchButtonId);
  form.ExpectNote("Backup copy of the file game.dat_backup has not been created!");
  form.ExpectNote("Operation completed!");
  form.WaitForLabel1("     Status: done!");
  CloseHandle(holder);
  CheckEqual(ReadBytes(backup), "the user's earlier backup", "the earlier TargetBackup");
  CheckEqual(ReadBytes(target), "0xy3456789", "the patched target");
  form.RequestClose();
  CheckEqual(std::to_string(form.WaitForExit(20000)), "0", "exit code");
}
