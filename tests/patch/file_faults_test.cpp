// Every file-routine call that "Select file" and "Patch!" make fails in
// turn, with each of the codes a failing system gives, and the user must
// be left knowing what happened and with nothing of theirs half-done:
// - a failure the handler goes on from shows its message, and the patch
//   completes;
// - any other ends the handler with the last-chance report naming its
//   code (after which the program ends with exit code 1), and
//   "Operation completed!" is never shown;
// - the target is untouched, or patched, or, when the failure comes while
//   existing bytes are being written, exactly as far as the writes got;
// - TargetBackup is a whole copy of the target or absent;
// - SelfCopy is deleted when the program ends either way.

#include <gtest/gtest.h>

#include <map>

#include "patch/last_chance_report.h"
#include "patch_flow.h"

namespace {

// The codes a failing call can carry: missing, a bad name, read-only,
// held by another program, the disk full (the system's code and the short
// write's), a short read.
const int kCodes[] = {2, 3, 5, 32, 112, 101, 100};

const std::map<int, std::string> kReportTexts = {
    {2, "File not found"}, {3, "Invalid filename"},  {5, "File access denied"}, {32, "I/O error 32"},
    {112, "I/O error 112"}, {101, "Disk full"},      {100, "End of file"},
};

// Three records in the target's existing bytes and one that makes it grow.
const Bytes kPayload = IpsBuilder().Plain(1, "A").Plain(5, "B").Run(9, 2, 'C').Plain(20, "GROW").End();
const Bytes kOriginal = Text("0123456789abcdef");
const Bytes kGrown = Text(std::string("0123456789abcdef\0\0\0\0GROW", 24));
const Bytes kGrownA = Text(std::string("0A23456789abcdef\0\0\0\0GROW", 24));
const Bytes kGrownAB = Text(std::string("0A234B6789abcdef\0\0\0\0GROW", 24));
const Bytes kPatched = Text(std::string("0A234B678CCbcdef\0\0\0\0GROW", 24));

const char kSelfCopyNotMade[] = "Backup copy of the file fix.exe_backup as not been created!";
const char kBackupNotMade[] = "Backup copy of the file game.bin_backup has not been created!";
const char kBackupMade[] = "Backup copy of the file: game.bin_backup";
const char kSelfCopyNotDeleted[] = "Backup copy of the file fix.exe_backup has not been deleted!";
const char kCompleted[] = "Operation completed!";

using Notes = std::vector<std::string>;

enum class Seen {
  Report,              // the last-chance report with the failing call's code
  ReportFileNotFound,  // the handler goes on, then fails opening SelfCopy
  GoesOn,              // the handler goes on to its end
};

struct Row {
  std::string call;  // as the fake's trace shows it
  Seen seen;
  Bytes target;      // what the target holds afterwards
  Notes notes;       // GoesOn and ReportFileNotFound: every note shown
};

// Both handlers find the payload in SelfCopy, then open the target.
const std::vector<Row> kFindPayload = {
    {"open C:\\Tools\\fix.exe_backup", Seen::Report, kOriginal, {}},
    {"seek C:\\Tools\\fix.exe_backup 0", Seen::Report, kOriginal, {}},
    {"readupto C:\\Tools\\fix.exe_backup 262152", Seen::Report, kOriginal, {}},
    {"seek C:\\Tools\\fix.exe_backup 64", Seen::Report, kOriginal, {}},
    {"readupto C:\\Tools\\fix.exe_backup 5", Seen::Report, kOriginal, {}},
    {"open D:\\Games\\game.bin", Seen::Report, kOriginal, {}},
};

std::vector<Row> Rows(std::initializer_list<std::vector<Row>> parts) {
  std::vector<Row> rows;
  for (const auto& part : parts) rows.insert(rows.end(), part.begin(), part.end());
  return rows;
}

const std::vector<Row> kSelectFile = Rows({
    {{"copy C:\\Tools\\fix.exe C:\\Tools\\fix.exe_backup", Seen::ReportFileNotFound, kOriginal, {kSelfCopyNotMade}}},
    kFindPayload,
    {
        {"readupto C:\\Tools\\fix.exe_backup 1048576", Seen::Report, kOriginal, {}},
        {"seek D:\\Games\\game.bin 1", Seen::Report, kOriginal, {}},
        {"seek D:\\Games\\game.bin 5", Seen::Report, kOriginal, {}},
        {"seek D:\\Games\\game.bin 9", Seen::Report, kOriginal, {}},
        {"seek D:\\Games\\game.bin 20", Seen::Report, kOriginal, {}},
        {"close C:\\Tools\\fix.exe_backup", Seen::Report, kOriginal, {}},
        {"close D:\\Games\\game.bin", Seen::Report, kOriginal, {}},
    },
});

// With the backup box ticked. The growth is written before any existing
// byte, so only a failure while those are written leaves the target
// between the original and the patched file.
const std::vector<Row> kPatch = Rows({
    {{"copy D:\\Games\\game.bin D:\\Games\\game.bin_backup", Seen::GoesOn, kPatched, {kBackupNotMade, kCompleted}}},
    kFindPayload,
    {
        {"readupto C:\\Tools\\fix.exe_backup 1048576", Seen::Report, kOriginal, {}},
        {"length D:\\Games\\game.bin", Seen::Report, kOriginal, {}},
        {"seek D:\\Games\\game.bin 20", Seen::Report, kOriginal, {}},
        {"write D:\\Games\\game.bin 4", Seen::Report, kOriginal, {}},  // the growth: the length is set back
        {"seek D:\\Games\\game.bin 1", Seen::Report, kGrown, {}},
        {"write D:\\Games\\game.bin 1", Seen::Report, kGrown, {}},
        {"seek D:\\Games\\game.bin 5", Seen::Report, kGrownA, {}},
        {"write D:\\Games\\game.bin 1", Seen::Report, kGrownA, {}},
        {"seek D:\\Games\\game.bin 9", Seen::Report, kGrownAB, {}},
        {"write D:\\Games\\game.bin 2", Seen::Report, kGrownAB, {}},
        {"close C:\\Tools\\fix.exe_backup", Seen::Report, kPatched, {}},
        {"close D:\\Games\\game.bin", Seen::Report, kPatched, {}},
        {"remove C:\\Tools\\fix.exe_backup", Seen::GoesOn, kPatched, {kBackupMade, kSelfCopyNotDeleted, kCompleted}},
    },
});

// The same with the box unticked: no copy, no backup note.
std::vector<Row> WithoutBackup(const std::vector<Row>& ticked) {
  std::vector<Row> rows;
  for (Row row : ticked) {
    if (row.call.starts_with("copy")) continue;
    std::erase(row.notes, kBackupMade);
    rows.push_back(row);
  }
  return rows;
}

std::string RoutineOf(const std::string& call) { return call.substr(0, call.find(' ')); }

enum class Handler { SelectFile, Patch };

struct Run {
  PatchFlow flow{Executable(ProgramImage(64), kPayload), kOriginal};
  std::size_t callsBefore = 0;  // calls made before the handler under test
  std::string labelBefore;
  std::optional<std::string> report;
  // The handler's own calls, without what came after it.
  std::vector<std::string> handlerTrace;

  Run(Handler handler, bool backup) {
    flow.window.backupTicked = backup;
    if (handler == Handler::Patch) {
      flow.SelectFile();
      flow.window.notes.clear();
    }
    callsBefore = flow.files.Calls().size();
    labelBefore = flow.window.label1;
  }

  // The nth call of a routine within the handler fails with code.
  void Fail(const std::string& routine, int nth, int code) {
    int before = 0;
    for (std::size_t i = 0; i < callsBefore; ++i) before += flow.files.Calls()[i].routine == routine ? 1 : 0;
    flow.files.faults.push_back({routine, before + nth, code});
  }

  void Go(Handler handler) {
    try {
      if (handler == Handler::SelectFile) {
        flow.SelectFile();
      } else {
        flow.Patch();
      }
    } catch (...) {
      // What the program's top level does with it.
      report = LastChanceReportForCurrentException("fix.exe");
    }
    const std::vector<std::string> all = flow.files.Trace();
    handlerTrace.assign(all.begin() + static_cast<std::ptrdiff_t>(callsBefore), all.end());
    if (report) {
      DeleteSelfCopyAfterFailure(flow.files);
    } else {
      // The program goes on; the window's close request deletes SelfCopy.
      EXPECT_EQ(flow.files.OpenCount(), 0) << "a file left open would keep SelfCopy from going";
      DeleteSelfCopy(flow.files);
    }
  }
};

void RunEveryFault(Handler handler, bool backup, const std::vector<Row>& rows) {
  Run clean(handler, backup);
  clean.Go(handler);
  ASSERT_FALSE(clean.report) << *clean.report;
  std::vector<std::string> calls;
  for (const Row& row : rows) calls.push_back(row.call);
  // The rows follow the handler's calls one by one.
  ASSERT_EQ(clean.handlerTrace, calls);
  const Notes cleanNotes = clean.flow.window.notes;

  std::map<std::string, int> seenOf;
  for (const Row& row : rows) {
    const std::string routine = RoutineOf(row.call);
    const int nth = ++seenOf[routine];
    for (const int code : kCodes) {
      const std::string what = row.call + " fails with " + std::to_string(code);
      Run run(handler, backup);
      run.Fail(routine, nth, code);
      run.Go(handler);
      const Notes& notes = run.flow.window.notes;

      if (row.seen == Seen::GoesOn) {
        EXPECT_FALSE(run.report) << what << ": " << *run.report;
        EXPECT_EQ(notes, row.notes) << what;
      } else {
        const int reported = row.seen == Seen::Report ? code : kFileNotFound;
        ASSERT_TRUE(run.report) << what;
        EXPECT_TRUE(run.report->starts_with("Exception FileError in module fix.exe at "))
            << what << ": " << *run.report;
        EXPECT_TRUE(run.report->ends_with(".\n" + kReportTexts.at(reported) + ".")) << what << ": " << *run.report;
        EXPECT_EQ(std::count(notes.begin(), notes.end(), kCompleted), 0) << what;
        if (row.seen == Seen::ReportFileNotFound) {
          EXPECT_EQ(notes, row.notes) << what;
        } else {
          // Only what was shown before the failing call.
          EXPECT_TRUE(notes.size() <= cleanNotes.size() && std::equal(notes.begin(), notes.end(), cleanNotes.begin()))
              << what;
        }
        EXPECT_EQ(run.flow.window.label1, run.labelBefore) << what;
      }

      EXPECT_EQ(run.flow.files.files[kTarget], row.target) << what;
      if (run.flow.files.FileExists(kTargetBackup)) {
        EXPECT_EQ(run.flow.files.files[kTargetBackup], kOriginal) << what << ": a partial TargetBackup";
      }
      EXPECT_FALSE(run.flow.files.FileExists(kSelfCopy)) << what << ": SelfCopy left behind";
    }
  }
}

}  // namespace

TEST(FileFaults, EveryCallOfSelectFileFailsInTurn) { RunEveryFault(Handler::SelectFile, false, kSelectFile); }

TEST(FileFaults, EveryCallOfPatchWithTheBackupFailsInTurn) { RunEveryFault(Handler::Patch, true, kPatch); }

TEST(FileFaults, EveryCallOfPatchWithoutTheBackupFailsInTurn) {
  RunEveryFault(Handler::Patch, false, WithoutBackup(kPatch));
}
