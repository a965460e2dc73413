// Checks pakwright's Win32 files where they meet the system, with what
// only Windows does to a file: another program holding it without letting
// it be replaced, a read-only attribute, a hard link. Run under Wine by the
// win32 build's tests; prints every failed expectation and exits 1.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console/win32/wide_text.h"
#include "files/input_file.h"
#include "files/output_file.h"
#include "files/path_facts.h"
#include "refusal.h"
#include "system_check.h"

namespace {

// The refusal's message, or "" when there was none.
std::string RefusalOf(const std::function<void()>& act) {
  try {
    act();
  } catch (const Refusal& refusal) {
    return refusal.what();
  }
  return "";
}

std::wstring Wide(const std::string& name) { return WideFromUtf8(name); }

void Make(const std::string& name, const std::string& content) {
  const HANDLE file = CreateFileW(Wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
  DWORD written = 0;
  WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(file);
}

std::string Content(const std::string& name) {
  const HANDLE file = CreateFileW(Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(none)";
  std::string content(1 << 16, '\0');
  DWORD got = 0;
  ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &got, nullptr);
  CloseHandle(file);
  content.resize(got);
  return content;
}

// A handle as another program holds a file it has open: reading and
// writing allowed to others, but not deleting or renaming it.
HANDLE Hold(const std::string& name) {
  return CreateFileW(Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += " " + name;
  return joined;
}

// The names in a folder, sorted.
std::vector<std::string> Listed(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = Utf8FromWide(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

int main() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // A name in any script, a space included: every name below lies under it.
  const std::string folder =
      Utf8FromWide(temp) + "pakwright-files-\xE6\x97\xA5\xE6\x9C\xAC \xD0\x96 " + std::to_string(GetCurrentProcessId());
  CreateDirectoryW(Wide(folder).c_str(), nullptr);
  const auto at = [&](const std::string& name) { return folder + "\\" + name; };

  // Which file a name is: one file under two names (a hard link) is one
  // identity; a folder, a device and a name not there are told apart.
  Make(at("a.bin"), "aaaa");
  Make(at("other.bin"), "aaaa");
  CreateHardLinkW(Wide(at("link.bin")).c_str(), Wide(at("a.bin")).c_str(), nullptr);
  const PathFacts a = LookAt(at("a.bin"));
  Expect(a.kind == PathKind::File && a.size == 4 && a.names == 2, "a file with two names");
  Expect(LookAt(at("link.bin")).identity == a.identity, "its second name is the same file");
  Expect(!(LookAt(at("other.bin")).identity == a.identity), "another file with the same bytes is not");
  Expect(LookAt(folder).kind == PathKind::Folder, "a folder");
  Expect(LookAt("NUL").kind == PathKind::Device, "the null device");
  Expect(LookAt(at("new\\fix.exe")).kind == PathKind::Missing, "a name in a folder not there yet");

  // What may not be replaced is found before anything is written.
  Make(at("read-only.bin"), "kept");
  SetFileAttributesW(Wide(at("read-only.bin")).c_str(), FILE_ATTRIBUTE_READONLY);
  Expect(ReplaceProblem(LookAt(at("read-only.bin"))) == "Permission denied", "a read-only file");
  const HANDLE reader = Hold(at("other.bin"));
  Expect(ReplaceProblem(LookAt(at("other.bin"))).has_value(), "a file another program holds");
  CloseHandle(reader);
  Expect(!ReplaceProblem(LookAt(at("other.bin"))).has_value(), "the same file let go");
  Expect(ReplaceProblem(LookAt(at("a.bin\\fix.exe"))) == at("a.bin") + " is a file, not a folder",
         "a name under a file");
  SetFileAttributesW(Wide(at("read-only.bin")).c_str(), FILE_ATTRIBUTE_NORMAL);

  // All or nothing: a rename the system refuses at the end (another
  // program took hold of the last file meanwhile) puts back the files
  // renamed before it, and leaves no temporary file.
  Make(at("old.txt"), "old");
  Make(at("held.txt"), "held");
  const std::vector<std::string> before = Listed(folder);
  std::string refused;
  {
    OutputFiles output;
    for (const char* name : {"new.txt", "old.txt", "held.txt"}) output.Plan(at(name), name, {});
    for (const char* name : {"new.txt", "old.txt", "held.txt"}) {
      output.Stage(at(name), ByteSpan(reinterpret_cast<const std::uint8_t*>("made"), 4));
    }
    const HANDLE holder = Hold(at("held.txt"));
    refused = RefusalOf([&] { output.Commit(); });
    CloseHandle(holder);
  }
  Expect(refused.starts_with("cannot write " + at("held.txt") + ": "), "the held file is named: " + refused);
  Expect(Content(at("old.txt")) == "old" && Content(at("held.txt")) == "held", "the files before it are put back");
  Expect(Listed(folder) == before, "the new file goes, and no temporary file stays:" + Joined(Listed(folder)));

  // Replaced whole: the name takes a new file, a second name keeps the old.
  {
    OutputFiles output;
    output.Plan(at("a.bin"), "the file", {});
    output.Stage(at("a.bin"), ByteSpan(reinterpret_cast<const std::uint8_t*>("bbbbbb"), 6));
    output.Commit();
  }
  Expect(Content(at("a.bin")) == "bbbbbb" && Content(at("link.bin")) == "aaaa",
         "the name has the new file, the other name the old one");
  Expect(Listed(folder) == before, "no temporary file stays:" + Joined(Listed(folder)));

  // An input written while it is read is refused; one cut short cannot be.
  {
    const InputFile input(at("old.txt"));
    Expect(RefusalOf([&] { input.RefuseIfChanged(); }).empty(), "an input left alone");
    const HANDLE cutter = CreateFileW(Wide(at("old.txt")).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    SetFilePointer(cutter, 1, nullptr, FILE_BEGIN);
    Expect(!SetEndOfFile(cutter), "Windows lets no program cut short a file that is mapped");
    DWORD written = 0;
    WriteFile(cutter, "X", 1, &written, nullptr);
    CloseHandle(cutter);
    Expect(RefusalOf([&] { input.RefuseIfChanged(); }) == "cannot read " + at("old.txt") + ": it changed while it was read",
           "an input written meanwhile");
  }

  for (const std::string& name : Listed(folder)) DeleteFileW(Wide(at(name)).c_str());
  RemoveDirectoryW(Wide(folder).c_str());
  return CheckResult("all checks of pakwright's Win32 files passed");
}
