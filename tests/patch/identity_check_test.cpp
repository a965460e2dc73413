// A patch program that carries the identity of the file it was made for
// and of the file it makes: "Select file" tells the right file from one
// already patched and from any other, and "Patch!" checks its result.
// Without an identity both handlers work as they always have (the other
// tests of the handlers show that).
#include <gtest/gtest.h>

#include "patch/content_identity.h"
#include "patch_flow.h"

namespace {

// One record turns "0123456789" (CRC-32 A684C7C6) into "0xy3456789"
// (A042AC21).
const Bytes kOriginal = Text("0123456789");
const Bytes kPatched = Text("0xy3456789");
const Bytes kOneRecord = IpsBuilder().Plain(1, {'x', 'y'}).End();
constexpr Colour kBlue{0, 0, 255};
constexpr Colour kGreen{0, 128, 0};
constexpr Colour kRed{255, 0, 0};

using Notes = std::vector<std::string>;

PatchFlow WithIdentity(const Bytes& target) {
  PatchFlow flow(Executable(ProgramImage(64), kOneRecord), target);
  flow.state.Identity = PatchIdentity{IdentityOfBytes(kOriginal), IdentityOfBytes(kPatched)};
  return flow;
}

std::string WrongFileQuestion(const std::string& found) {
  return "This file is not the one this patch was made for.\r\n\r\n"
         "Expected: 10 bytes, CRC-32 A684C7C6\r\n"
         "This file: " + found + "\r\n\r\nPatch it anyway?";
}

}  // namespace

// What "Select file" leaves for each kind of target, and what "Patch!"
// then does.
TEST(IdentityCheck, SelectFileTellsTheTargetsApart) {
  const struct {
    const char* name;
    Bytes target;
    bool yes;  // the answer, should the question come
    Notes questions;
    Notes notes;
    std::int32_t fileSelected;
    bool patchButtonEnabled;
    const char* label1;
    std::optional<Colour> colour;
    bool selfCopyPresent;
    std::string targetName;
    // "Patch!" afterwards: what it shows, and the target it leaves.
    Notes patchNotes;
    Bytes targetAfterPatch;
  } cases[] = {
      {"the original goes on as ever", kOriginal, false, {}, {}, 1, true, "     Status: file selected!", kBlue, true,
       kTarget, {"Operation completed!"}, kPatched},
      {"already patched: told, and nothing to do", kPatched, false, {}, {"This file is already patched."}, 0, false,
       "     Status: already patched!", kGreen, false, kTarget, {}, kPatched},
      {"another file of the same size, No", Text("0123456780"), false,
       {WrongFileQuestion("10 bytes, CRC-32 DF587F62")}, {}, 0, true, "     Status: waiting...", std::nullopt, false,
       "", {"Please open the file..."}, Text("0123456780")},
      {"another file of another size, No", Text("01234567890"), false,
       {WrongFileQuestion("11 bytes, CRC-32 867A3C63")}, {}, 0, true, "     Status: waiting...", std::nullopt, false,
       "", {"Please open the file..."}, Text("01234567890")},
      {"another file, Yes: patched as asked", Text("0123456780"), true,
       {WrongFileQuestion("10 bytes, CRC-32 DF587F62")}, {}, 1, true, "     Status: file selected!", kBlue, true,
       kTarget, {"Operation completed!"}, Text("0xy3456780")},
  };
  for (const auto& c : cases) {
    PatchFlow flow = WithIdentity(c.target);
    flow.window.answer = c.yes;
    ASSERT_EQ(flow.SelectFileError(), 0) << c.name;
    EXPECT_EQ(flow.window.questions, c.questions) << c.name;
    EXPECT_EQ(flow.window.notes, c.notes) << c.name;
    EXPECT_EQ(flow.state.FileSelected, c.fileSelected) << c.name;
    EXPECT_FALSE(flow.state.AwaitingAnswer) << c.name;
    EXPECT_EQ(flow.window.patchButtonEnabled, c.patchButtonEnabled) << c.name;
    EXPECT_EQ(flow.window.label1, c.label1) << c.name;
    EXPECT_EQ(flow.window.label1Colour, c.colour) << c.name;
    EXPECT_EQ(flow.files.FileExists(kSelfCopy), c.selfCopyPresent) << c.name;
    EXPECT_EQ(flow.window.targetName, c.targetName) << c.name;
    EXPECT_EQ(flow.files.files[kTarget], c.target) << c.name << ": Select file writes nothing";
    EXPECT_EQ(flow.files.OpenCount(), 0) << c.name;

    flow.window.notes.clear();
    if (flow.window.patchButtonEnabled) {
      ASSERT_EQ(flow.PatchError(), 0) << c.name;
    }
    EXPECT_EQ(flow.window.notes, c.patchNotes) << c.name;
    EXPECT_EQ(flow.files.files[kTarget], c.targetAfterPatch) << c.name;
  }
}

// The page cannot answer at once: "Select file" ends at the question, and
// the answer, when it comes, finishes it.
TEST(IdentityCheck, AnAnswerThatComesLaterFinishesTheSelection) {
  for (bool yes : {true, false}) {
    PatchFlow flow = WithIdentity(Text("0123456780"));
    flow.window.answer = std::nullopt;
    flow.SelectFile();
    EXPECT_EQ(flow.window.questions.size(), 1u);
    EXPECT_TRUE(flow.state.AwaitingAnswer);
    EXPECT_EQ(flow.state.FileSelected, 0) << "nothing is selected until the answer";
    EXPECT_EQ(flow.window.label1, "     Status: waiting...");
    EXPECT_TRUE(flow.files.FileExists(kSelfCopy));
    EXPECT_EQ(flow.files.OpenCount(), 0);

    QuestionAnswered(flow.window, flow.files, flow.state, yes);
    EXPECT_FALSE(flow.state.AwaitingAnswer);
    EXPECT_EQ(flow.state.FileSelected, yes ? 1 : 0);
    EXPECT_EQ(flow.window.label1, yes ? "     Status: file selected!" : "     Status: waiting...");
    EXPECT_EQ(flow.files.FileExists(kSelfCopy), yes);
    EXPECT_EQ(flow.window.targetName, yes ? kTarget : "");
    EXPECT_TRUE(flow.window.notes.empty()) << "the user has just answered: no note follows";

    // A second answer, or one after the start-up, changes nothing.
    QuestionAnswered(flow.window, flow.files, flow.state, !yes);
    EXPECT_EQ(flow.state.FileSelected, yes ? 1 : 0);
  }
  PatchFlow restarted = WithIdentity(Text("0123456780"));
  restarted.window.answer = std::nullopt;
  restarted.SelectFile();
  ResetAtStartUp(restarted.state);
  QuestionAnswered(restarted.window, restarted.files, restarted.state, true);
  EXPECT_EQ(restarted.state.FileSelected, 0);
  EXPECT_EQ(restarted.window.label1, "     Status: waiting...");
}

// A target changed behind the program's back between the two clicks gets
// the records all the same and ends as no file the patch makes: "Patch!"
// reads it back and says so, and the status does not show done.
TEST(IdentityCheck, PatchReadsItsResultBack) {
  const struct {
    const char* name;
    bool backup;
    Notes notes;
  } cases[] = {
      {"without a backup", false,
       {"The patched file is not what this patch makes.\r\n\r\n"
        "Expected: 10 bytes, CRC-32 A042AC21\r\nThis file: 10 bytes, CRC-32 D99E1485"}},
      {"with a backup, which holds the file as it was", true,
       {"Backup copy of the file: game.bin_backup",
        "The patched file is not what this patch makes.\r\n\r\n"
        "Expected: 10 bytes, CRC-32 A042AC21\r\nThis file: 10 bytes, CRC-32 D99E1485\r\n\r\n"
        "The backup copy game.bin_backup holds the file as it was before patching."}},
  };
  for (const auto& c : cases) {
    PatchFlow flow = WithIdentity(kOriginal);
    flow.SelectFile();
    ASSERT_EQ(flow.window.label1, "     Status: file selected!") << c.name;
    flow.files.files[kTarget] = Text("0123456780");
    flow.window.backupTicked = c.backup;
    ASSERT_EQ(flow.PatchError(), 0) << c.name;
    EXPECT_EQ(flow.window.notes, c.notes) << c.name;
    EXPECT_EQ(flow.files.files[kTarget], Text("0xy3456780")) << c.name;
    EXPECT_EQ(flow.window.label1, "     Status: patch failed!") << c.name;
    EXPECT_EQ(flow.window.label1Colour, kRed) << c.name;
    EXPECT_FALSE(flow.window.patchButtonEnabled) << c.name;
    EXPECT_FALSE(flow.files.FileExists(kSelfCopy)) << c.name;
    if (c.backup) {
      EXPECT_EQ(flow.files.files[kTargetBackup], Text("0123456780")) << c.name;
    }
    EXPECT_EQ(flow.files.OpenCount(), 0) << c.name;
  }
}

// Each check reads the target once, from its start to its end, after the
// study and after the last write: nothing more.
TEST(IdentityCheck, EachCheckReadsTheTargetOnce) {
  PatchFlow flow = WithIdentity(kOriginal);
  flow.SelectFile();
  flow.Patch();
  std::vector<std::string> targetCalls;
  for (const FileCall& call : flow.files.Calls()) {
    if (call.name == kTarget && call.routine != "exists" && call.routine != "size") {
      targetCalls.push_back(call.routine + (call.routine == "seek" ? " " + std::to_string(call.amount) : ""));
    }
  }
  EXPECT_EQ(targetCalls, (std::vector<std::string>{
                             // "Select file": the study's seek, then the check.
                             "open", "seek 1", "seek 0", "readupto", "readupto", "close",
                             // "Patch!": the records written, then the check.
                             "open", "length", "seek 1", "write", "seek 0", "readupto", "readupto", "close"}));
}

// A read of the check that fails is a file failure like any other.
TEST(IdentityCheck, AFailingReadOfTheCheckEndsTheHandler) {
  PatchFlow flow = WithIdentity(kOriginal);
  flow.files.beforeCall = [&](const FileCall& call) {
    if (call.routine == "readupto" && call.name == kTarget) RaiseFileError(kEndOfFile);
  };
  EXPECT_EQ(flow.SelectFileError(), kEndOfFile);
  EXPECT_EQ(flow.window.label1, "     Status: waiting...");
  EXPECT_TRUE(flow.window.questions.empty());
}
