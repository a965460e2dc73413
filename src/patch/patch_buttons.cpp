#include "patch/patch_buttons.h"

#include <algorithm>

#include "patch/backup_names.h"
#include "patch/file_name.h"
#include "patch/file_routines.h"
#include "patch/hex_text.h"
#include "patch/patch_window.h"
#include "patch/payload.h"
#include "patch/status_line.h"
#include "patch/target_changes.h"

namespace {

const char kExecute[] = "Execute";

// The plain records' data "Patch!" holds before it writes a batch: enough
// for any usual patch in one go, and a bound for a 32-bit program.
constexpr std::size_t kMostHeldData = 64 * 1024 * 1024;

// Fills the row of a record whose offset and size have been read, and
// opens the next row.
void ListRecord(PatchWindow& window, int& row, std::uint32_t offset, std::uint16_t size) {
  // A run record at offset 0 asks for -1 here; the grid is never shown.
  window.SetRecordGridCell(2, row, HexText(std::int64_t{offset} + size - 1));
  window.SetRecordGridCell(3, row, kExecute);
  window.SetRecordGridRowCount(window.RecordGridRowCount() + 1);
  ++row;
}

void BeginRecordRow(PatchWindow& window, int row, std::uint32_t offset) {
  window.SetRecordGridCell(0, row, std::to_string(row + 1));
  window.SetRecordGridCell(1, row, HexText(offset));
}

}  // namespace

void ResetAtStartUp(PatchState& state) { state.FileSelected = 0; }

void DeleteSelfCopy(FileRoutines& files) { files.RemoveFile(SelfCopyName(files.ProgramPath())); }

void SelectFileButtonClick(PatchWindow& window, FileRoutines& files, PatchState& state) {
  state.FileSelected = 0;
  window.SetFileDialogFilter("Any file (*.*)|*.*");
  window.SetFileDialogTitle(" Please open the file...");
  if (window.RunFileDialog()) state.FileSelected = 1;
  if (state.FileSelected == 0) {
    window.ShowNote("Please open the file!");
    return;
  }

  int row = 0;
  window.SetRecordGridRowCount(1);

  const std::string programPath = files.ProgramPath();
  const std::string selfCopyName = SelfCopyName(programPath);
  if (!files.CopyWholeFile(programPath, selfCopyName)) {
    window.ShowNote("Backup copy of the file " + FileNameOf(programPath) + kBackupSuffix + " as not been created!");
  }

  const FileHandle selfCopy = files.Open(selfCopyName);
  if (!FindPayload(files, selfCopy).headerValid) {
    // Closed here so that the close handler can still delete SelfCopy.
    files.Close(selfCopy);
    window.ShowNote("Wrong IPS file!");
    state.FileSelected = 0;
    return;
  }

  const FileHandle target = files.Open(window.FileDialogTargetName());

  // The study before "Patch!": every record is read in full, so a payload
  // cut short fails here, before anything is written.
  PayloadReader payload(files, selfCopy);
  for (;;) {
    const std::uint32_t offset = payload.ReadOffset();
    BeginRecordRow(window, row, offset);
    if (offset == kEndMarker) break;
    const std::uint16_t size = payload.ReadSize();
    ListRecord(window, row, offset, size);
    files.Seek(target, offset);
    if (size > 0) {
      payload.SkipData(size);
    } else {
      payload.ReadRun();
    }
  }

  files.Close(selfCopy);
  files.Close(target);
  // Drops the row begun for the end marker (the grid keeps at least one).
  window.SetRecordGridRowCount(window.RecordGridRowCount() - 1);

  window.EnablePatchButton();
  window.SetLabel1Text(kFileSelectedStatus);
  window.SetLabel1FontColour(kStatusBlue);
}

void PatchButtonClick(PatchWindow& window, FileRoutines& files, PatchState& state) {
  if (state.FileSelected == 0) {
    window.ShowNote("Please open the file...");
    return;
  }

  const std::string targetName = window.FileDialogTargetName();
  if (window.BackupCheckBoxTicked()) {
    const std::string backupName = FileNameOf(targetName) + kBackupSuffix;
    if (files.CopyWholeFile(targetName, TargetBackupName(targetName))) {
      window.ShowNote("Backup copy of the file: " + backupName);
    } else {
      window.ShowNote("Backup copy of the file " + backupName + " has not been created!");
    }
  }

  int row = 0;
  window.SetRecordGridRowCount(1);

  const std::string programPath = files.ProgramPath();
  const std::string selfCopyName = SelfCopyName(programPath);
  const FileHandle selfCopy = files.Open(selfCopyName);
  const FindPayloadResult found = FindPayload(files, selfCopy);
  if (!found.headerValid) {
    files.Close(selfCopy);
    window.ShowNote(std::to_string(found.scanPosition));
    window.ShowNote("Wrong IPS file!");
    state.FileSelected = 0;
    return;
  }

  const FileHandle target = files.Open(targetName);

  PayloadReader payload(files, selfCopy);
  // Room for the rest of SelfCopy, which is more than the plain records'
  // data, within the batch bound.
  const std::uint64_t selfCopySize = files.FileSize(selfCopyName).value_or(0);
  const std::uint64_t payloadSize = selfCopySize > found.scanPosition ? selfCopySize - found.scanPosition : 0;
  TargetChanges changes(static_cast<std::size_t>(std::min<std::uint64_t>(payloadSize, kMostHeldData)));
  for (;;) {
    const std::uint32_t offset = payload.ReadOffset();
    BeginRecordRow(window, row, offset);
    if (offset == kEndMarker) {
      window.SetRecordGridRowCount(window.RecordGridRowCount() - 1);
      break;
    }
    const std::uint16_t size = payload.ReadSize();
    ListRecord(window, row, offset, size);
    // The action cell decides whether a record's bytes reach the target.
    // Nothing can change it while the handler runs, so one look per record
    // answers for every byte of it.
    if (size > 0) {
      if (window.RecordGridCell(3, row - 1) == kExecute) {
        // "Select file" has read the whole payload, so a batch written here
        // is never followed by a payload cut short, unless SelfCopy changed.
        if (changes.DataSize() + size > kMostHeldData) changes.WriteTo(files, target);
        changes.AddPlain(offset, size);
        for (std::size_t left = size; left > 0;) {
          const auto chunk = payload.ReadDataChunk(left);
          changes.AppendData(chunk);
          left -= chunk.size();
        }
      } else {
        payload.SkipData(size);
      }
    } else {
      const RunRecordData run = payload.ReadRun();
      if (run.length > 0 && window.RecordGridCell(3, row - 1) == kExecute) {
        changes.AddRun(offset, run.length, run.value);
      }
    }
  }
  changes.WriteTo(files, target);

  files.Close(selfCopy);
  files.Close(target);

  if (!files.RemoveFile(selfCopyName)) {
    window.ShowNote("Backup copy of the file " + FileNameOf(programPath) + kBackupSuffix + " has not been deleted!");
  }

  window.DisablePatchButton();
  window.SetLabel1Text(kDoneStatus);
  window.SetLabel1FontColour(kStatusGreen);
  window.ShowNote("Operation completed!");
}
