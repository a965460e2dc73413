// Checks the Win32 file routines where they meet the system: run under Wine
// by the win32 build's tests. Prints every failed expectation and exits 1.

#include <windows.h>

#include <cstdio>
#include <string>

#include "file_error_of.h"
#include "patch/file_routines.h"
#include "patch/win32/win32_file_routines.h"
#include "system_check.h"

namespace {

// CREATE_ALWAYS empties a file that already exists, so calling this again under the same name
// replaces the old content whole. The handle shares nothing and is closed before returning; left
// open, it would make the later opens fail.
void Make(const std::string& name, const std::string& content) {
  const HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(file);
}

std::string Content(const std::string& name) {
  // Sharing both reading and writing lets this open succeed even while another handle with write
  // access is open, provided that handle shares reading.
  const HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  std::string content(1 << 16, '\0');
  DWORD got = 0;
  ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &got, nullptr);
  CloseHandle(file);
  // The buffer starts as 65536 zero bytes; cutting it to the count read keeps zeros that belong to
  // the file and drops the unused rest. A longer file would come back as its first 65536 bytes.
  content.resize(got);
  return content;
}

}  // namespace

int main() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // GetTempPathA ends its path with a backslash, so none is added. The process id keeps two runs
  // at the same time out of each other's folder.
  const std::string folder = std::string(temp) + "form-file-routines-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string target = folder + "\\target.bin";
  const std::string copy = folder + "\\target.bin_backup";
  Make(target, "0123456789");
  FileRoutines& files = SystemFileRoutines();

  // Reading and writing, behind the end too, while a viewer keeps it open.
  const HANDLE viewer = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The viewer already holds read access, so this open succeeds only if Open itself shares
  // reading.
  const FileHandle file = files.Open(target);
  char four[4] = {};
  files.Seek(file, 3);
  files.ReadExact(file, four, 4);
  Expect(std::string(four, 4) == "3456", "reads at an absolute position");
  // The file is 10 bytes long, so writing 2 bytes at 12 leaves a gap at 10 and 11 and makes the
  // length 14. Reading from 8 then gives 6 bytes: '8', '9', two zeros, 'a' and 'b'.
  files.Seek(file, 12);
  files.Write(file, "ab", 2);
  char rest[16];
  files.Seek(file, 8);
  Expect(files.ReadUpTo(file, rest, sizeof rest) == 6, "reads up to the end");
  // Only the byte at 13 is left, so asking for 2 must raise an error instead of handing back one.
  files.Seek(file, 13);
  Expect(FileErrorOf([&] { files.ReadExact(file, rest, 2); }) == kEndOfFile, "a short read fails with 100");
  Expect(files.Length(file) == 14, "the length of the open file");
  files.SetLength(file, 16);
  Expect(files.Length(file) == 16, "extended by setting the length");
  // Back to 14, or the content and size checks below would see two more bytes.
  files.SetLength(file, 14);
  files.Close(file);
  CloseHandle(viewer);
  // The explicit length is needed: without it the string would end at the first zero byte, after
  // 10 characters.
  Expect(Content(target) == std::string("0123456789\0\0ab", 14), "the file grew behind its end");
  Expect(files.FileSize(target) == 14u, "size by name");

  // Open failures carry the system's codes.
  Expect(FileErrorOf([&] { files.Open(folder + "\\missing.bin"); }) == ERROR_FILE_NOT_FOUND, "missing file: 2");
  // A share mode of 0 refuses every other open until the handle is closed, which must happen
  // before the copies below read the target.
  const HANDLE holder = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  Expect(FileErrorOf([&] { files.Open(target); }) == ERROR_SHARING_VIOLATION, "held without sharing: 32");
  CloseHandle(holder);

  // Whole-file copies, deletions and look-ups never raise.
  Make(copy, "an older, longer copy of the file");
  // The older copy has 33 bytes and the target 14, so a copy that overwrote without shortening
  // would leave a tail and fail the comparison.
  Expect(files.CopyWholeFile(target, copy), "copy over an older copy");
  Expect(Content(copy) == Content(target), "the copy replaces the older one whole");
  Expect(!files.CopyWholeFile(folder + "\\missing.bin", copy), "copy of a missing file fails");
  Expect(Content(copy) == Content(target), "a copy that never began leaves the destination whole");
  const HANDLE copyHolder =
      CreateFileA(copy.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  Expect(!files.CopyWholeFile(target, copy), "copy onto a file held without sharing fails");
  CloseHandle(copyHolder);
  Expect(Content(copy) == Content(target), "the held destination is left as it was");

  // After a failure the files a handler opened are closed all at once,
  // and SelfCopy can be deleted.
  files.Open(copy);
  // The same file is opened twice and neither handle is kept, so CloseAll has to know both by
  // itself. One left open would make the deletion after it fail.
  files.Open(copy);
  Expect(!files.RemoveFile(copy), "an open file cannot be deleted");
  files.CloseAll();
  Expect(files.RemoveFile(copy), "deleted once every handle is closed");
  Make(copy, "again");
  Expect(files.FileExists(copy), "an existing file exists");
  Expect(!files.FileExists(folder), "a folder does not count as a file");
  Expect(!files.FileSize(folder).has_value(), "a folder has no file size");
  Expect(files.RemoveFile(copy), "delete");
  Expect(!files.RemoveFile(copy), "delete of a missing file fails");

  const std::string self = files.ProgramPath();
  Expect(self.find("win32_file_routines_check") != std::string::npos, "the program's own path: " + self);
  Expect(files.FileExists(self), "the program's own file exists");

  // The same routines for names in UTF-8, as pakwright.exe holds them: any
  // script, where the program's take the ANSI code page's letters.
  FileRoutines& utf8 = Win32FileRoutinesFor(FileNames::Utf8);
  // The name is spelled as byte escapes, so the routines get exactly these UTF-8 bytes whatever
  // encoding the compiler assumes for the source.
  const std::string named = folder + "\\\xE6\x97\xA5\xE6\x9C\xAC \xD0\x96 caf\xC3\xA9.bin";
  Expect(utf8.CopyWholeFile(target, named), "a copy under a name in UTF-8");
  Expect(utf8.FileSize(named) == files.FileSize(target), "its size by that name");
  const FileHandle opened = utf8.Open(named);
  utf8.Seek(opened, 0);
  utf8.Write(opened, "Z", 1);
  utf8.Close(opened);
  Expect(utf8.ProgramPath() == self, "the program's own path, in UTF-8 as in the ANSI code page (ASCII here)");
  // One byte, E9, stands here for the letter that takes two, C3 A9, in UTF-8. The look-up below
  // finds the same file only where the ANSI code page gives E9 that meaning.
  const std::string ansiName = folder + "\\caf\xE9.bin";  // "café" in Windows-1252
  Expect(files.CopyWholeFile(target, ansiName), "the program's routines take the ANSI code page");
  Expect(utf8.FileExists(folder + "\\caf\xC3\xA9.bin"), "the same name, in UTF-8");
  Expect(utf8.RemoveFile(named) && files.RemoveFile(ansiName), "both removed by their names");

  // RemoveDirectoryA deletes only an empty folder, so the target goes first; the copies were
  // removed above.
  DeleteFileA(target.c_str());
  RemoveDirectoryA(folder.c_str());
  return CheckResult("all Win32 file routine checks passed");
}
