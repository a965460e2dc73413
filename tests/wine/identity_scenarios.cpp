// A patch program stamped with the identity of the file it was made for and
// of the file it makes (the demo patch's target, patched and not): "Select
// file" goes on as ever for the right file, tells one already patched and
// asks before it patches any other; "Patch!" reads its result back. A
// damaged identity is no identity: the program works as it always has.
// The figures in the texts are zlib's CRC-32 of the files.
#include <windows.h>

#include "driver.h"
#include "identity_scenarios.h"
#include "identity_stamp.h"
#include "patch/resource_names.h"

namespace {

// The demo target (64 bytes, CRC-32 EA273B84) and the demo patch's result
// (73 bytes, 288410E0); another file of the same size, one byte changed
// (8E601BB4), and that one patched (ED0AB4DF); another of another size,
// large enough for the program to fold its CRC (300033 bytes, 6010EA54).
const std::string kOriginalFigures = "64 bytes, CRC-32 EA273B84";
const std::string kPatchedFigures = "73 bytes, CRC-32 288410E0";

Bytes SameSizeFile() {
  Bytes file = DemoPatch().original;
  file[10] = '#';
  return file;
}
Bytes OtherSizeFile() {
  Bytes file;
  for (int i = 0; i < 4688; ++i) file += DemoPatch().original;
  return file + "!";
}

std::string WrongFileQuestion(const std::string& found) {
  return "This file is not the one this patch was made for.\r\n\r\nExpected: " + kOriginalFigures +
         "\r\nThis file: " + found + "\r\n\r\nPatch it anyway?";
}

// Where the program's identity resource stands in its file.
std::size_t IdentityResourceAt(const Bytes& program) {
  const ResourcePlace place = IdentityResourceIn(program);
  Check(place.size != 0, std::string("no ") + kIdentityResourceName + " resource");
  CheckEqual(std::to_string(place.size), std::to_string(kIdentityResourceSize), "the identity resource's size");
  return place.at;
}

// Rewrites the identity resource of the program at path in place, as
// pakwright does.
void StampIdentity(const std::string& path, const Bytes& resource) {
  Bytes program = ReadBytes(path);
  program.replace(IdentityResourceAt(program), resource.size(), resource);
  WriteBytes(path, program);
}

Bytes StampedResource() {
  const PatchCase demo = DemoPatch();
  return IdentityResourceFor(demo.original, demo.expected);
}

void CloseAndExpectExitCode0(FormUnderTest& form) {
  form.RequestClose();
  CheckEqual(std::to_string(form.WaitForExit(20000)), "0", "exit code");
}

// The demo patch program, stamped.
struct StampedProgram : DemoPatchProgram {
  StampedProgram(const Args& args, const std::string& name, const Bytes& resource = StampedResource())
      : DemoPatchProgram(args, name) {
    StampIdentity(form.Path(), resource);
  }
};

void PickTarget(FormUnderTest& form, const std::string& target) {
  form.Click(kSelectFileButtonId);
  form.PickFile(form.WaitForFileDialog(), target);
}

void SelectTarget(FormUnderTest& form, const std::string& target) {
  PickTarget(form, target);
  form.WaitForLabel1("     Status: file selected!");
}

}  // namespace

// The right file: everything as ever. The program as built carries the
// resource, saying "no identity".
void IdentityOriginal(const Args& args) {
  const Bytes built = ReadBytes(WindowsPath(args.formExe));
  Check(SaysNoIdentity(built.substr(IdentityResourceAt(built), kIdentityResourceSize)),
        "form.exe as built does not say \"no identity\"");

  StampedProgram demo(args, "rightfile.exe");
  FormUnderTest& form = demo.form;
  form.Start(args.folder);
  SelectTarget(form, demo.target);
  Check(form.ControlEnabled(kPatchButtonId), "Patch! enabled for the right file");
  form.Click(kPatchButtonId);
  form.ExpectNote("Operation completed!");
  form.WaitForLabel1("     Status: done!");
  CheckEqual(ReadBytes(demo.target), demo.patch.expected, "the patched target");
  CloseAndExpectExitCode0(form);
}

// A file already patched: told so, nothing to patch, nothing written.
void IdentityAlreadyPatched(const Args& args) {
  StampedProgram demo(args, "patched.exe");
  FormUnderTest& form = demo.form;
  WriteBytes(demo.target, demo.patch.expected);
  form.Start(args.folder);
  PickTarget(form, demo.target);
  form.ExpectNote("This file is already patched.");
  form.WaitForLabel1("     Status: already patched!");
  Check(!form.ControlEnabled(kPatchButtonId), "Patch! disabled for a file already patched");
  Check(!FileExists(form.SelfCopyPath()), "SelfCopy left behind");
  CheckEqual(ReadBytes(demo.target), demo.patch.expected, "the target");
  CloseAndExpectExitCode0(form);
}

// Another file, of the same size and of another: the question, with what
// was expected and what was found. No is a cancelled dialog; Yes patches.
void IdentityWrongFile(const Args& args) {
  StampedProgram demo(args, "wrongfile.exe");
  FormUnderTest& form = demo.form;
  const std::string sameSize = JoinPath(args.folder, "same.dat");
  const std::string otherSize = JoinPath(args.folder, "other.dat");
  WriteBytes(sameSize, SameSizeFile());
  WriteBytes(otherSize, OtherSizeFile());
  form.Start(args.folder);

  for (const auto& [file, figures] : {std::pair{sameSize, "64 bytes, CRC-32 8E601BB4"},
                                      std::pair{otherSize, "300033 bytes, CRC-32 6010EA54"}}) {
    PickTarget(form, file);
    form.ExpectQuestion(WrongFileQuestion(figures), false);
    Check(WaitUntil([&] { return !FileExists(form.SelfCopyPath()); }, 5000), "SelfCopy left after No");
    CheckEqual(form.ControlText(kLabel1Id), "     Status: waiting...", "Label1 after No");
    // As after a cancelled dialog: the last pick forgotten, nothing selected.
    form.Click(kSelectFileButtonId);
    HWND dialog = form.WaitForFileDialog();
    CheckEqual(form.FileDialogName(dialog), "", "the file-name box after No");
    form.CancelFileDialog(dialog);
    form.ExpectNote("Please open the file!");
    form.Click(kPatchButtonId);
    form.ExpectNote("Please open the file...");
  }
  CheckEqual(ReadBytes(sameSize), SameSizeFile(), "the file of the same size after No");
  CheckEqual(ReadBytes(otherSize), OtherSizeFile(), "the file of another size after No");

  // Yes: patched as asked, with the program's usual texts.
  PickTarget(form, sameSize);
  form.ExpectQuestion(WrongFileQuestion("64 bytes, CRC-32 8E601BB4"), true);
  form.WaitForLabel1("     Status: file selected!");
  Check(FileExists(form.SelfCopyPath()), "SelfCopy after Yes");
  form.Click(kPatchButtonId);
  form.ExpectNote("Operation completed!");
  form.WaitForLabel1("     Status: done!");
  Bytes patched = SameSizeFile();
  patched.replace(0, 64, demo.patch.expected.substr(0, 64));
  patched[10] = '#';
  patched += demo.patch.expected.substr(64);
  CheckEqual(ReadBytes(sameSize), patched, "the file of the same size after Yes");

  PickTarget(form, otherSize);
  form.ExpectQuestion(WrongFileQuestion("300033 bytes, CRC-32 6010EA54"), true);
  form.WaitForLabel1("     Status: file selected!");
  Check(form.ControlEnabled(kPatchButtonId), "Patch! enabled after Yes");
  CloseAndExpectExitCode0(form);
}

// A damaged identity counts as none: no question for another file, no
// word of one already patched, as the program always was.
void IdentityDamaged(const Args& args) {
  Bytes damaged = StampedResource();
  damaged[damaged.find("64 bytes") + 1] = '5';
  StampedProgram demo(args, "damaged.exe", damaged);
  FormUnderTest& form = demo.form;
  const std::string sameSize = JoinPath(args.folder, "same.dat");
  WriteBytes(sameSize, SameSizeFile());
  WriteBytes(demo.target, demo.patch.expected);
  form.Start(args.folder);
  for (const std::string& file : {sameSize, demo.target}) {
    SelectTarget(form, file);
    form.Click(kPatchButtonId);
    form.ExpectNote("Operation completed!");
    form.WaitForLabel1("     Status: done!");
  }
  CheckEqual(ReadBytes(demo.target), demo.patch.expected, "the target patched once more");
  CloseAndExpectExitCode0(form);
}

// The right file, changed behind the program's back between "Select file"
// and "Patch!": the records go in, and the result is not what the patch
// makes. The note says so and where the file before patching is; the
// status does not show done.
void IdentityResultCheck(const Args& args) {
  StampedProgram demo(args, "changed.exe");
  FormUnderTest& form = demo.form;
  form.Start(args.folder);
  SelectTarget(form, demo.target);
  WriteBytes(demo.target, SameSizeFile());
  form.Tick(kBackupCheckBoxId);
  form.Click(kPatchButtonId);
  form.ExpectNote("Backup copy of the file: game.dat_backup");
  form.ExpectNote("The patched file is not what this patch makes.\r\n\r\nExpected: " + kPatchedFigures +
                  "\r\nThis file: 73 bytes, CRC-32 ED0AB4DF\r\n\r\n"
                  "The backup copy game.dat_backup holds the file as it was before patching.");
  form.WaitForLabel1("     Status: patch failed!");
  Check(!form.ControlEnabled(kPatchButtonId), "Patch! enabled after a failed result check");
  CheckEqual(ReadBytes(demo.target + "_backup"), SameSizeFile(), "the backup copy");
  Check(!FileExists(form.SelfCopyPath()), "SelfCopy left behind");
  CloseAndExpectExitCode0(form);
}

// The question over the window, for the README.
void IdentityScreenshot(const Args& args) {
  StampedProgram demo(args, "Demo patch.exe");
  FormUnderTest& form = demo.form;
  WriteBytes(demo.target, SameSizeFile());
  form.Start(args.folder);
  form.WaitForOpacity(255);
  PickTarget(form, demo.target);
  const Box question = form.WaitForQuestion(WrongFileQuestion("64 bytes, CRC-32 8E601BB4"));
  RECT window, box, both;
  GetWindowRect(form.Form1(), &window);
  GetWindowRect(question.window, &box);
  UnionRect(&both, &window, &box);
  HoldForScreenshot(both, args.folder);
  form.Answer(question, false);
  CloseAndExpectExitCode0(form);
}
