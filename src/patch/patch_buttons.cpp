#include "patch/patch_buttons.h"

#include "patch/backup_names.h"
#include "patch/content_identity.h"
#include "patch/file_name.h"
#include "patch/file_routines.h"
#include "patch/hex_text.h"
#include "patch/ips_format.h"
#include "patch/patch_window.h"
#include "patch/payload.h"
#include "patch/record_grid.h"
#include "patch/record_walk.h"
#include "patch/status_line.h"

namespace {

// Lists every record in RecordGrid as the walk reads it, one row each: its
// number and offset as soon as the offset is read (so the end marker, too,
// begins a row), its end offset and action cell once its size is known.
class GridListing : public RecordListener {
 public:
  explicit GridListing(PatchWindow& window) : window_(window) {}

  void OffsetRead(std::uint32_t offset) override {
    window_.SetRecordGridCell(0, row_, std::to_string(row_ + 1));
    window_.SetRecordGridCell(1, row_, HexText(offset));
  }

  void SizeRead(std::uint32_t offset, std::uint16_t size) override {
    // A run record at offset 0 asks for -1 here; the grid is never shown.
    window_.SetRecordGridCell(2, row_, HexText(std::int64_t{offset} + size - 1));
    window_.SetRecordGridCell(kActionColumn, row_, kExecute);
    window_.SetRecordGridRowCount(window_.RecordGridRowCount() + 1);
    ++row_;
  }

 protected:
  // Drops the row begun for the end marker (the grid keeps at least one).
  void DropEndMarkerRow() { window_.SetRecordGridRowCount(window_.RecordGridRowCount() - 1); }

  PatchWindow& window_;
  int row_ = 0;
};

// "Select file": the target is sought at every record's offset, though
// nothing is written.
class StudyListing final : public GridListing {
 public:
  StudyListing(PatchWindow& window, FileRoutines& files, FileHandle target)
      : GridListing(window), files_(files), target_(target) {}

  void SizeRead(std::uint32_t offset, std::uint16_t size) override {
    GridListing::SizeRead(offset, size);
    files_.Seek(target_, offset);
  }

  using GridListing::DropEndMarkerRow;

 private:
  FileRoutines& files_;
  FileHandle target_;
};

// "Patch!": the action cell decides whether a record's bytes reach the
// target. Nothing can change it while the handler runs, so one look per
// record answers for every byte of it.
class PatchListing final : public GridListing {
 public:
  using GridListing::GridListing;

  void OffsetRead(std::uint32_t offset) override {
    GridListing::OffsetRead(offset);
    if (offset == kEndMarker) DropEndMarkerRow();
  }

  bool Execute() override { return window_.RecordGridCell(kActionColumn, row_ - 1) == kExecute; }
};

// The figures both identity messages show: what was wanted, what was found.
std::string ExpectedAndFound(const ContentIdentity& expected, const ContentIdentity& found) {
  return "Expected: " + ContentIdentityText(expected) + "\r\nThis file: " + ContentIdentityText(found);
}

std::string WrongFileQuestion(const ContentIdentity& expected, const ContentIdentity& found) {
  return "This file is not the one this patch was made for.\r\n\r\n" + ExpectedAndFound(expected, found) +
         "\r\n\r\nPatch it anyway?";
}

std::string WrongResultNote(const ContentIdentity& expected, const ContentIdentity& found, const std::string& backupName) {
  std::string note = "The patched file is not what this patch makes.\r\n\r\n" + ExpectedAndFound(expected, found);
  if (!backupName.empty()) note += "\r\n\r\nThe backup copy " + backupName + " holds the file as it was before patching.";
  return note;
}

void ShowFileSelected(PatchWindow& window) {
  window.EnablePatchButton();
  window.SetLabel1Text(kFileSelectedStatus);
  window.SetLabel1FontColour(kStatusBlue);
}

// The file already is what the patch makes: there is nothing to patch, and
// nothing more will read SelfCopy.
void ShowAlreadyPatched(PatchWindow& window, FileRoutines& files, PatchState& state) {
  state.FileSelected = 0;
  DeleteSelfCopy(files);
  window.DisablePatchButton();
  window.SetLabel1Text(kAlreadyPatchedStatus);
  window.SetLabel1FontColour(kStatusGreen);
  window.ShowNote("This file is already patched.");
}

}  // namespace

void ResetAtStartUp(PatchState& state) {
  state.FileSelected = 0;
  state.CheckResult = false;
  state.AwaitingAnswer = false;
}

void DeleteSelfCopy(FileRoutines& files) { files.RemoveFile(SelfCopyName(files.ProgramPath())); }

void DeleteSelfCopyAfterFailure(FileRoutines& files) noexcept {
  files.CloseAll();
  try {
    DeleteSelfCopy(files);
  } catch (...) {
    // Not even the name could be made (no memory): the program ends anyway.
  }
}

void SelectFileButtonClick(PatchWindow& window, FileRoutines& files, PatchState& state) {
  state.FileSelected = 0;
  state.CheckResult = false;
  state.AwaitingAnswer = false;
  window.SetFileDialogFilter("Any file (*.*)|*.*");
  window.SetFileDialogTitle(" Please open the file...");
  if (window.RunFileDialog()) state.FileSelected = 1;
  if (state.FileSelected == 0) {
    window.ShowNote("Please open the file!");
    return;
  }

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
  StudyListing listing(window, files, target);
  StudyRecords(payload, listing);
  // Only a payload the program can apply is worth a look at the target.
  const std::optional<ContentIdentity> found =
      state.Identity ? std::optional(ReadContentIdentity(files, target)) : std::nullopt;

  files.Close(selfCopy);
  files.Close(target);
  listing.DropEndMarkerRow();

  if (found && *found != state.Identity->original) {
    if (*found == state.Identity->modified) {
      ShowAlreadyPatched(window, files, state);
      return;
    }
    state.FileSelected = 0;
    state.AwaitingAnswer = true;
    if (const auto answer = window.AskQuestion(WrongFileQuestion(state.Identity->original, *found))) {
      QuestionAnswered(window, files, state, *answer);
    }
    return;
  }
  state.CheckResult = found.has_value();
  ShowFileSelected(window);
}

void QuestionAnswered(PatchWindow& window, FileRoutines& files, PatchState& state, bool patchAnyway) {
  if (!state.AwaitingAnswer) return;
  state.AwaitingAnswer = false;
  if (patchAnyway) {
    state.FileSelected = 1;
    ShowFileSelected(window);
    return;
  }
  // As if the dialog had been cancelled; the user has just answered, so no
  // note follows.
  window.ClearFileDialogTargetName();
  DeleteSelfCopy(files);
}

void PatchButtonClick(PatchWindow& window, FileRoutines& files, PatchState& state) {
  if (state.FileSelected == 0) {
    window.ShowNote("Please open the file...");
    return;
  }

  const std::string targetName = window.FileDialogTargetName();
  // The backup copy's name when one was made, for the result check's note.
  std::string backupMade;
  if (window.BackupCheckBoxTicked()) {
    const std::string backupName = FileNameOf(targetName) + kBackupSuffix;
    if (files.CopyWholeFile(targetName, TargetBackupName(targetName))) {
      backupMade = backupName;
      window.ShowNote("Backup copy of the file: " + backupName);
    } else {
      window.ShowNote("Backup copy of the file " + backupName + " has not been created!");
    }
  }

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
  // The rest of SelfCopy holds more than the plain records' data.
  const std::uint64_t selfCopySize = files.FileSize(selfCopyName).value_or(0);
  const std::uint64_t payloadSize = selfCopySize > found.scanPosition ? selfCopySize - found.scanPosition : 0;
  PatchListing listing(window);
  ApplyRecords(payload, listing, files, target, payloadSize);
  // What the target holds after the last write, read back: a target that
  // changed since "Select file" looked at it gets the records all the same,
  // and ends as no file the patch makes.
  const std::optional<ContentIdentity> result =
      state.CheckResult ? std::optional(ReadContentIdentity(files, target)) : std::nullopt;

  files.Close(selfCopy);
  files.Close(target);

  if (!files.RemoveFile(selfCopyName)) {
    window.ShowNote("Backup copy of the file " + FileNameOf(programPath) + kBackupSuffix + " has not been deleted!");
  }

  window.DisablePatchButton();
  if (result && *result != state.Identity->modified) {
    window.SetLabel1Text(kPatchFailedStatus);
    window.SetLabel1FontColour(kStatusRed);
    window.ShowNote(WrongResultNote(state.Identity->modified, *result, backupMade));
    return;
  }
  window.SetLabel1Text(kDoneStatus);
  window.SetLabel1FontColour(kStatusGreen);
  window.ShowNote("Operation completed!");
}
