// The two button handlers: what each shows, the state it leaves and the
// files it makes, changes and deletes.

#include <gtest/gtest.h>

#include "patch_flow.h"

namespace {

const Bytes kTarget10 = Text("0123456789");
// Overwrites offsets 1 and 2, turning 0123456789 into 0xy3456789.
const Bytes kOneRecord = IpsBuilder().Plain(1, {'x', 'y'}).End();
const Bytes kPatched = Text("0xy3456789");
constexpr Colour kBlue{0, 0, 255};
constexpr Colour kGreen{0, 128, 0};

// Each call builds a separate flow, with its own window, files and state, so hooks and failures
// set on one do not reach another.
PatchFlow Fresh() { return PatchFlow(Executable(ProgramImage(64), kOneRecord), kTarget10); }

using Notes = std::vector<std::string>;

}  // namespace

// The flow's state table, one step after another on one instance.
TEST(PatchButtons, StateTableThroughTheWholeFlow) {
  PatchFlow flow = Fresh();
  struct Step {
    const char* name;
    std::function<void()> act;
    std::int32_t fileSelected;
    bool patchButtonEnabled;
    const char* label1;
    std::optional<Colour> colour;
    bool selfCopyPresent;
    Notes notes;  // shown by this step
  };
  // The actions hold flow by reference and change it in turn, so a row expects what the rows
  // before it left behind and cannot be moved alone. The step "Select file again" relies on
  // nextPick still holding kTarget. Cancelling afterwards resets FileSelected but leaves the
  // label, its colour and SelfCopy from the earlier selection, and that is why the next Patch!
  // asks for a file although the label says one is selected.
  const Step steps[] = {
      {"after start-up", [] {}, 0, true, "     Status: waiting...", std::nullopt, false, {}},
      {"Patch! before any selection", [&] { flow.Patch(); }, 0, true, "     Status: waiting...", std::nullopt,
       false, {"Please open the file..."}},
      {"dialog cancelled", [&] { flow.window.nextPick.reset(); flow.SelectFile(); }, 0, true,
       "     Status: waiting...", std::nullopt, false, {"Please open the file!"}},
      {"after Select file", [&] { flow.window.nextPick = kTarget; flow.SelectFile(); }, 1, true,
       "     Status: file selected!", kBlue, true, {}},
      {"after Patch!", [&] { flow.Patch(); }, 1, false, "     Status: done!", kGreen, false,
       {"Operation completed!"}},
      {"Select file again", [&] { flow.SelectFile(); }, 1, true, "     Status: file selected!", kBlue, true,
       {}},
      {"cancelling loses the selection", [&] { flow.window.nextPick.reset(); flow.SelectFile(); }, 0, true,
       "     Status: file selected!", kBlue, true, {"Please open the file!"}},
      {"so Patch! asks for a file", [&] { flow.Patch(); }, 0, true, "     Status: file selected!", kBlue,
       true, {"Please open the file..."}},
  };
  for (const Step& step : steps) {
    // Notes pile up in the window over the whole flow; the count taken here marks where those of
    // this step begin.
    const std::size_t notesBefore = flow.window.notes.size();
    ASSERT_NO_THROW(step.act()) << step.name;
    EXPECT_EQ(flow.state.FileSelected, step.fileSelected) << step.name;
    EXPECT_EQ(flow.window.patchButtonEnabled, step.patchButtonEnabled) << step.name;
    EXPECT_EQ(flow.window.label1, step.label1) << step.name;
    EXPECT_EQ(flow.window.label1Colour, step.colour) << step.name;
    EXPECT_EQ(flow.files.FileExists(kSelfCopy), step.selfCopyPresent) << step.name;
    EXPECT_EQ(Notes(flow.window.notes.begin() + static_cast<std::ptrdiff_t>(notesBefore), flow.window.notes.end()),
              step.notes)
        << step.name;
    EXPECT_EQ(flow.files.OpenCount(), 0) << step.name;
  }
  EXPECT_EQ(flow.files.files[kTarget], kPatched);
  EXPECT_FALSE(flow.files.FileExists(kTargetBackup));
}

TEST(PatchButtons, SelectFileSetsUpTheDialogAndCopiesTheProgram) {
  PatchFlow flow = Fresh();
  // Different content from the program, so that a copy which was skipped because the file exists
  // would show.
  flow.files.files[kSelfCopy] = Text("an older copy");
  flow.SelectFile();
  EXPECT_EQ(flow.window.filter, "Any file (*.*)|*.*");
  EXPECT_EQ(flow.window.title, " Please open the file...");
  EXPECT_EQ(flow.files.files[kSelfCopy], flow.files.files[kProgram]) << "an existing SelfCopy is replaced";
}

TEST(PatchButtons, WrongIpsFileWhenTheHeaderCheckFails) {
  // The header check only fails when SelfCopy changes between the scan and
  // the header read: cut it there.
  for (bool inPatch : {false, true}) {
    // With inPatch, a normal selection runs first and its notes are cleared; the hook is set after
    // that, so the failure strikes in Patch. Otherwise it strikes in the selection itself.
    PatchFlow flow = Fresh();
    if (inPatch) flow.SelectFile();
    flow.window.notes.clear();
    const std::string labelBefore = flow.window.label1;
    // The hook runs before the file call it is given. At the seek to 64 it cuts SelfCopy to 66
    // bytes, leaving two bytes there, too few for the five of "PATCH".
    flow.files.beforeCall = [&](const FileCall& call) {
      if (call.routine == "seek" && call.name == kSelfCopy && call.amount == 64) flow.files.files[kSelfCopy].resize(66);
    };
    if (inPatch) {
      flow.Patch();
      EXPECT_EQ(flow.window.notes, (Notes{"61", "Wrong IPS file!"})) << "the scan position, then the note";
    } else {
      flow.SelectFile();
      EXPECT_EQ(flow.window.notes, Notes{"Wrong IPS file!"});
    }
    // The failure in Patch also drops the selection made before it, so a file has to be selected
    // again.
    EXPECT_EQ(flow.state.FileSelected, 0);
    EXPECT_EQ(flow.window.label1, labelBefore);
    EXPECT_TRUE(flow.window.patchButtonEnabled);
    EXPECT_TRUE(flow.files.FileExists(kSelfCopy));
    EXPECT_EQ(flow.files.files[kTarget], kTarget10);
    // SelfCopy is closed again, so closing the window can delete it.
    EXPECT_EQ(flow.files.OpenCount(), 0);
  }
}

TEST(PatchButtons, BackupCopyOfTheTarget) {
  // An empty backup means that no backup file may exist afterwards. Where one is expected it holds
  // kTarget10, the bytes before patching, so the copy has to be made before the first record is
  // written.
  const struct {
    const char* name;
    bool ticked;
    bool olderBackup;
    bool copyFails;
    Notes notes;
    std::optional<Bytes> backup;
  } cases[] = {
      {"unticked: no backup, no message", false, false, false, {"Operation completed!"}, std::nullopt},
      {"ticked", true, false, false, {"Backup copy of the file: game.bin_backup", "Operation completed!"}, kTarget10},
      {"an older backup is overwritten", true, true, false,
       {"Backup copy of the file: game.bin_backup", "Operation completed!"}, kTarget10},
      {"a failed copy is reported and patching goes on", true, false, true,
       {"Backup copy of the file game.bin_backup has not been created!", "Operation completed!"}, std::nullopt},
  };
  for (const auto& c : cases) {
    PatchFlow flow = Fresh();
    flow.SelectFile();
    flow.window.backupTicked = c.ticked;
    if (c.olderBackup) flow.files.files[kTargetBackup] = Text("old");
    // Makes copying to this destination fail; the SelfCopy made by SelectFile is already in place
    // and not affected.
    if (c.copyFails) flow.files.copyFailsTo.insert(kTargetBackup);
    ASSERT_EQ(flow.PatchError(), 0) << c.name;
    EXPECT_EQ(flow.window.notes, c.notes) << c.name;
    if (c.backup) {
      EXPECT_EQ(flow.files.files[kTargetBackup], *c.backup) << c.name;
    } else {
      EXPECT_FALSE(flow.files.FileExists(kTargetBackup)) << c.name;
    }
    EXPECT_EQ(flow.files.files[kTarget], kPatched) << c.name;
  }
}

TEST(PatchButtons, FailedSelfCopyIsReportedAndTheHandlerGoesOn) {
  // With an older SelfCopy lying there, the handler goes on with it.
  PatchFlow older = Fresh();
  // The older copy has to equal the program, because the handler goes on to scan it for the
  // payload.
  older.files.files[kSelfCopy] = older.files.files[kProgram];
  older.files.copyFailsTo.insert(kSelfCopy);
  ASSERT_EQ(older.SelectFileError(), 0);
  EXPECT_EQ(older.window.notes, Notes{"Backup copy of the file fix.exe_backup as not been created!"});
  EXPECT_EQ(older.window.label1, "     Status: file selected!");

  // Without one, opening it fails.
  PatchFlow none = Fresh();
  none.files.copyFailsTo.insert(kSelfCopy);
  // The failed copy is noted but does not end the handler; the error code comes from opening the
  // file that is not there.
  EXPECT_EQ(none.SelectFileError(), kFileNotFound);
  EXPECT_EQ(none.window.notes, Notes{"Backup copy of the file fix.exe_backup as not been created!"});
}

TEST(PatchButtons, FailedDeletionOfSelfCopyIsReportedBeforeTheStatus) {
  PatchFlow flow = Fresh();
  flow.SelectFile();
  // Set after the selection, so the copy itself succeeds and just its removal after patching
  // fails. The patch is complete by then, which is why the status still becomes done.
  flow.files.removeFails.insert(kSelfCopy);
  ASSERT_EQ(flow.PatchError(), 0);
  EXPECT_EQ(flow.window.notes,
            (Notes{"Backup copy of the file fix.exe_backup has not been deleted!", "Operation completed!"}));
  EXPECT_EQ(flow.window.label1, "     Status: done!");
  EXPECT_EQ(flow.files.files[kTarget], kPatched);
}

// File failures end the handler where they happen: later steps do not run
// and the files it opened stay open.
TEST(PatchButtons, FileFailuresEndTheHandlerAtThatStep) {
  // The target cannot be opened for writing: read-only, or held by another
  // program without sharing.
  for (int code : {int{kFileAccessDenied}, 32}) {
    PatchFlow flow = Fresh();
    flow.files.openErrors[kTarget] = code;
    EXPECT_EQ(flow.SelectFileError(), code);
    // The label changes after the target has been opened, so it still shows the start-up text.
    EXPECT_EQ(flow.window.label1, "     Status: waiting...");
    EXPECT_TRUE(flow.files.IsOpen(kSelfCopy));
    EXPECT_TRUE(flow.files.FileExists(kSelfCopy));
  }

  // A program without a payload fails in the scan.
  PatchFlow bare(ProgramImage(5000), kTarget10);
  EXPECT_EQ(bare.SelectFileError(), kEndOfFile);
  // The selection is recorded before the scan, so it stays set although the handler failed.
  EXPECT_EQ(bare.state.FileSelected, 1);
  EXPECT_FALSE(bare.files.IsOpen(kTarget)) << "the scan comes before the target is opened";

  // SelfCopy gone between the two clicks.
  PatchFlow gone = Fresh();
  gone.SelectFile();
  // Takes the file away behind the handler's back. Patch fails on opening it, before it disables
  // the button or changes the label.
  gone.files.files.erase(kSelfCopy);
  EXPECT_EQ(gone.PatchError(), kFileNotFound);
  EXPECT_EQ(gone.window.label1, "     Status: file selected!");
  EXPECT_TRUE(gone.window.patchButtonEnabled);

  // The target became unwritable after the selection.
  PatchFlow locked = Fresh();
  locked.SelectFile();
  // The error is set after SelectFile, which has to open the target without trouble first.
  locked.files.openErrors[kTarget] = 32;
  EXPECT_EQ(locked.PatchError(), 32);
  EXPECT_TRUE(locked.files.IsOpen(kSelfCopy));
  EXPECT_TRUE(locked.files.FileExists(kSelfCopy)) << "not deleted: the handler ended before";
  EXPECT_EQ(locked.files.files[kTarget], kTarget10);
}

TEST(PatchButtons, PayloadWithoutRecordsPatchesNothingAndCompletes) {
  PatchFlow flow(Executable(ProgramImage(64), IpsBuilder().End()), kTarget10);
  flow.SelectFile();
  ASSERT_EQ(flow.PatchError(), 0);
  EXPECT_EQ(flow.files.files[kTarget], kTarget10);
  EXPECT_FALSE(flow.files.FileExists(kSelfCopy));
  EXPECT_EQ(flow.window.notes, Notes{"Operation completed!"});
  // Making SelfCopy does not count as a write call, so zero means that no record reached the
  // target.
  EXPECT_EQ(flow.files.WriteCalls(), 0);
}

// A file failure ends the program without a close request, with the
// handler's files still open; the end of the program closes them and
// deletes SelfCopy all the same.
TEST(PatchButtons, SelfCopyGoesAfterAFailureThatLeftItOpen) {
  // The record is whole but no "EOF" marker follows, so SelectFile runs into the end of SelfCopy
  // while reading on, and leaves it open.
  PatchFlow flow(Executable(ProgramImage(64), IpsBuilder().Plain(1, {'x'}).Unfinished()), kTarget10);
  ASSERT_EQ(flow.SelectFileError(), kEndOfFile);
  ASSERT_TRUE(flow.files.IsOpen(kSelfCopy));
  DeleteSelfCopy(flow.files);
  EXPECT_TRUE(flow.files.FileExists(kSelfCopy)) << "an open SelfCopy cannot be deleted";
  // Unlike DeleteSelfCopy, this closes the files still open before it deletes, as the open count
  // of 0 shows.
  DeleteSelfCopyAfterFailure(flow.files);
  EXPECT_FALSE(flow.files.FileExists(kSelfCopy));
  EXPECT_EQ(flow.files.OpenCount(), 0);
  // The failure came during the selection, before Patch could write to the target.
  EXPECT_EQ(flow.files.files[kTarget], kTarget10);
}
