// pakwright under faults, run for real with the fault injected at the n-th
// call of a system routine (support/fault_shim/): an input is never an
// output, an output is a regular file or a new name, and what the user owns
// is whole or absent whatever happens: a refusal, a rename that fails, a
// kill at any write or rename, an interrupt, an input cut short while it is
// read. Each case checks the exit, the message and every file left with its
// bytes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "demo_tune.h"
#include "ips_builder.h"
#include "pe_fixture.h"
#include "tool_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string kTarget = "0123456789";
const std::string kPatched = "0AB34567ZZ";
const std::string kDate = "'09/21/2016 6:16:11'";
const std::string kEmoji = "Caf\xc3\xa9 \xf0\x9f\x98\x80\n";
const std::string kPage = R"(<html><script type="application/octet-stream" id="form-carried"></script></html>)";

// What a file left must hold, besides its bytes.
const std::string kMade = "<as a run without the fault makes it>";
const std::string kAnyBytes = "<any bytes: a temporary file a kill left>";
const std::string kFolder = "<a folder>";
const std::string kSpecial = "<a device or FIFO, as it was>";
const std::string kLinkTo = "<a link to> ";

std::string Of(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

void Put(const fs::path& folder, const std::string& name, const std::string& bytes) {
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

const std::string kMakeFull = "make --program form.exe --ips fix.ips --date " + kDate +
                              " --music song.xm --text info.txt --html --page web.html --out fix.exe";

class PakwrightFaults : public ToolFolder {
 protected:
  // The inputs every case starts from.
  std::map<std::string, std::string> Inputs() const {
    return {{"form.exe", Of(MakePeFixture().bytes)},
            {"fix.ips", Of(IpsBuilder().Plain(1, "AB").Run(8, 2, 'Z').End())},
            {"t.bin", kTarget},
            {"t2.bin", "0123456789abcdef"},
            {"song.xm", Of(DemoTuneBytes())},
            {"info.txt", "My fix\n"},
            {"web.html", kPage}};
  }

  void Fresh(const std::function<bool(const fs::path&)>& arrange, bool& arranged) {
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
    for (const auto& [name, bytes] : Inputs()) Write(name, bytes);
    arranged = !arrange || arrange(folder_);
  }

  // Every entry of the folder, a temporary file's random part as XXXXXX.
  std::vector<std::string> Listed() const {
    std::vector<std::string> names;
    for (std::string name : Files()) {
      const std::size_t slash = name.rfind('/') + 1;
      if (name.compare(slash, 1, ".") == 0 && name.size() > slash + 7 && name[name.size() - 7] == '.') {
        name.replace(name.size() - 6, 6, "XXXXXX");
      }
      names.push_back(name);
    }
    return names;
  }
};

struct Case {
  const char* name;  // the issue's row and what it shows
  // Files beyond the inputs, made before the run; false when this system
  // cannot make them (the case is then skipped).
  std::function<bool(const fs::path& folder)> arrange;
  std::string fault;  // CALL:N:ACTION, or none
  std::string arguments;
  int exit;    // -1: ended by a signal
  int signal;  // which
  std::string out;
  std::string err;
  // Every file left that is not an input as it was, with its bytes.
  std::map<std::string, std::string> left;
};

const std::vector<Case> kCases = {
    // 1: an output that is an input, under its own name or another.
    {"1 make: the text given is where the text goes",
     [](const fs::path& at) {
       fs::create_directory(at / "d");
       Put(at, "d/fix.txt", kEmoji);
       return true;
     },
     "", "make --program form.exe --ips fix.ips --text d/fix.txt --out d/fix.exe", 1, 0, "",
     "pakwright: d/fix.txt is d/fix.txt itself: the information text would replace it; nothing written\n",
     {{"d", kFolder}, {"d/fix.txt", kEmoji}}},
    {"1 make: the music given is where the music goes",
     [](const fs::path& at) {
       fs::create_directory(at / "d");
       fs::copy_file(at / "song.xm", at / "d/fix.xm");
       return true;
     },
     "", "make --program form.exe --ips fix.ips --music d/fix.xm --out d/fix.exe", 1, 0, "",
     "pakwright: d/fix.xm is d/fix.xm itself: the music would replace it; nothing written\n",
     {{"d", kFolder}, {"d/fix.xm", Of(DemoTuneBytes())}}},
    {"1 make: the text goes where a hard link of the text given stands",
     [](const fs::path& at) {
       fs::create_hard_link(at / "info.txt", at / "fix.txt");
       return true;
     },
     "", "make --program form.exe --ips fix.ips --text info.txt --out fix.exe", 1, 0, "",
     "pakwright: fix.txt is info.txt itself: the information text would replace it; nothing written\n",
     {{"fix.txt", "My fix\n"}}},

    // 2: "nothing written" is true whenever it is said.
    {"2 make: a folder where the page goes",
     [](const fs::path& at) {
       fs::create_directories(at / "d/fix.html");
       return true;
     },
     "", "make --program form.exe --ips fix.ips --music song.xm --out d/fix.exe --html --page web.html", 1, 0, "",
     "pakwright: cannot write d/fix.html: it is a folder; nothing written\n",
     {{"d", kFolder}, {"d/fix.html", kFolder}}},
    {"2 make: the program's rename fails; the music and page before it are put back",
     [](const fs::path& at) {
       fs::create_directory(at / "d");
       Put(at, "d/fix.xm", "an older tune");
       return true;
     },
     "rename:3:EPERM", "make --program form.exe --ips fix.ips --music song.xm --out d/fix.exe --html --page web.html",
     1, 0, "", "pakwright: cannot write d/fix.exe: Operation not permitted; nothing written\n",
     {{"d", kFolder}, {"d/fix.xm", "an older tune"}}},
    {"2 make: the page's rename fails in a folder made for it, which goes again", {}, "rename:2:EPERM",
     "make --program form.exe --ips fix.ips --music song.xm --out new/d/fix.exe --html --page web.html", 1, 0, "",
     "pakwright: cannot write new/d/fix.html: Operation not permitted; nothing written\n", {}},

    // 2, on file systems that cannot swap two names (the old file is kept
    // by a second name instead) or have no hard links either (it steps
    // aside for a moment): the same outcome.
    {"2 make: a new name where the system cannot refuse to replace", {}, "rename:1:EINVAL",
     "make --program form.exe --ips fix.ips --date " + kDate + " --out fix.exe", 0, 0,
     "fix.exe: 2 records, created 09/21/2016 6:16:11\n", "", {{"fix.exe", kMade}}},
    {"2 make: an older program where names cannot be swapped",
     [](const fs::path& at) {
       Put(at, "fix.exe", "an older patch program");
       return true;
     },
     "rename:1:EINVAL", "make --program form.exe --ips fix.ips --date " + kDate + " --out fix.exe", 0, 0,
     "fix.exe: 2 records, created 09/21/2016 6:16:11\n", "", {{"fix.exe", kMade}}},
    {"2 make: an older program where names cannot be swapped nor linked",
     [](const fs::path& at) {
       Put(at, "fix.exe", "an older patch program");
       return true;
     },
     "rename:1:EINVAL,link:1:EPERM", "make --program form.exe --ips fix.ips --date " + kDate + " --out fix.exe", 0,
     0, "fix.exe: 2 records, created 09/21/2016 6:16:11\n", "", {{"fix.exe", kMade}}},
    {"2 make: the program's rename fails after the music's, kept by a second name",
     [](const fs::path& at) {
       Put(at, "fix.xm", "an older tune");
       Put(at, "fix.exe", "an older patch program");
       return true;
     },
     "rename:1:EINVAL,rename:3:EPERM",
     "make --program form.exe --ips fix.ips --date " + kDate + " --music song.xm --out fix.exe", 1, 0, "",
     "pakwright: cannot write fix.exe: Operation not permitted; nothing written\n",
     {{"fix.xm", "an older tune"}, {"fix.exe", "an older patch program"}}},

    // 3: a backup that is the target itself.
    {"3 apply: the backup is a link to the target",
     [](const fs::path& at) {
       fs::create_symlink("t.bin", at / "t.bin_backup");
       return true;
     },
     "", "apply fix.ips t.bin --backup", 1, 0, "",
     "pakwright: t.bin_backup is t.bin itself: it cannot be its backup; nothing written\n",
     {{"t.bin_backup", kLinkTo + "t.bin"}}},
    {"3 apply: the backup is a hard link of the target",
     [](const fs::path& at) {
       fs::create_hard_link(at / "t.bin", at / "t.bin_backup");
       return true;
     },
     "", "apply fix.ips t.bin --backup", 1, 0, "",
     "pakwright: t.bin_backup is t.bin itself: it cannot be its backup; nothing written\n",
     {{"t.bin_backup", kTarget}}},
    {"3 apply: the backup to replace is a link to the target",
     [](const fs::path& at) {
       fs::create_symlink("t.bin", at / "t.bin_backup");
       return true;
     },
     "", "apply fix.ips t.bin --backup --replace-backup", 1, 0, "",
     "pakwright: t.bin_backup is t.bin itself: the backup would replace it; nothing written\n",
     {{"t.bin_backup", kLinkTo + "t.bin"}}},

    // 4: only regular files are replaced; a link is followed and kept.
    {"4 diff: the output is a device node",
     [](const fs::path& at) { return ::mknod((at / "n").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0; }, "",
     "extract fix.ips -o n", 1, 0, "", "pakwright: cannot write n: it is a device, not a file; nothing written\n",
     {{"n", kSpecial}}},
    {"4 diff: the output is a FIFO",
     [](const fs::path& at) { return ::mkfifo((at / "n").c_str(), 0644) == 0; }, "", "diff t.bin t2.bin -o n", 1, 0,
     "", "pakwright: cannot write n: it is a FIFO, not a file; nothing written\n", {{"n", kSpecial}}},
    {"4 diff: the output is a link; the file it names is replaced",
     [](const fs::path& at) {
       fs::create_directory(at / "real");
       Put(at, "real/out.ips", "older");
       fs::create_symlink("real/out.ips", at / "out.ips");
       return true;
     },
     "", "diff t.bin t2.bin -o out.ips", 0, 0, "out.ips: 1 record (0 runs), 19 bytes\n", "",
     {{"out.ips", kLinkTo + "real/out.ips"},
      {"real", kFolder},
      {"real/out.ips", std::string("PATCH\0\0\x0a\0\x06", 10) + "abcdefEOF"}}},

    // 5: a kill while the backup is made leaves the target and an earlier
    // backup whole.
    {"5 apply: killed while the backup is copied", {}, "copy_file_range:1:KILL", "apply fix.ips t.bin --backup", -1,
     SIGKILL, "", "", {{".t.bin_backup.XXXXXX", kAnyBytes}}},
    {"5 apply: killed while a new backup is copied over an earlier one",
     [](const fs::path& at) {
       Put(at, "t.bin_backup", "an earlier backup");
       return true;
     },
     "copy_file_range:1:KILL", "apply fix.ips t.bin --backup --replace-backup", -1, SIGKILL, "", "",
     {{"t.bin_backup", "an earlier backup"}, {".t.bin_backup.XXXXXX", kAnyBytes}}},
    {"5 apply: killed between the backup's rename and the target's", {}, "rename:2:KILL",
     "apply fix.ips t.bin --backup", -1, SIGKILL, "", "", {{"t.bin_backup", kTarget}, {".t.bin.XXXXXX", kAnyBytes}}},

    // 6: an existing backup holds the file before the first patch.
    {"6 apply: a second run with --backup keeps the backup",
     [](const fs::path& at) {
       Put(at, "t.bin", kPatched);
       Put(at, "t.bin_backup", kTarget);
       return true;
     },
     "", "apply fix.ips t.bin --backup", 0, 0,
     "t.bin_backup: kept as it was, from before (--replace-backup replaces it)\nt.bin: 2 records applied\n", "",
     {{"t.bin", kPatched}, {"t.bin_backup", kTarget}}},

    // 7: a kill during apply leaves the target as it was.
    {"7 apply: killed at the first write of the records", {}, "write:1:KILL", "apply fix.ips t.bin", -1, SIGKILL, "",
     "", {{".t.bin.XXXXXX", kAnyBytes}}},
    {"7 apply: killed before the patched copy takes the name", {}, "rename:1:KILL", "apply fix.ips t.bin", -1,
     SIGKILL, "", "", {{".t.bin.XXXXXX", kAnyBytes}}},
    {"7 apply: a disk full at the records' writes", {}, "write:1:ENOSPC", "apply fix.ips t.bin", 1, 0, "",
     "pakwright: there is no room beside t.bin for its patched copy (Disk full); --in-place patches it where it "
     "stands; nothing written\n",
     {}},

    // 8: an input cut short while it is read is refused, naming it.
    {"8 diff: the original cut short while the diff reads it", {}, "mmap:2:truncate=t.bin",
     "diff t.bin t2.bin -o d.ips", 1, 0, "",
     "pakwright: cannot read t.bin: it changed while it was read; nothing written\n",
     {{"t.bin", ""}}},
    {"8 diff: the modified file cut short as it is opened", {}, "mmap:2:truncate=t2.bin",
     "diff t.bin t2.bin -o d.ips", 1, 0, "",
     "pakwright: cannot read t2.bin: it changed while it was read; nothing written\n", {{"t2.bin", ""}}},
    {"8 apply: the patch cut short as it is read", {}, "mmap:1:truncate=fix.ips", "apply fix.ips t.bin", 1, 0, "",
     "pakwright: cannot read fix.ips: it changed while it was read; nothing written\n", {{"fix.ips", ""}}},

    // 9: an interrupt takes the run's temporary files and new folders along.
    {"9 make: interrupted at its first write, into a folder it made", {}, "write:1:INT",
     "make --program form.exe --ips fix.ips --date " + kDate + " --music song.xm --text info.txt --out dist/fix.exe",
     -1, SIGINT, "", "", {}},
    {"9 make: terminated while it writes its third file", {}, "write:3:TERM", kMakeFull, -1, SIGTERM, "", "", {}},
    {"9 apply: hung up while the records are written", {}, "write:1:HUP", "apply fix.ips t.bin --backup", -1, SIGHUP,
     "", "", {}},
    {"9 apply: interrupted while the target is copied", {}, "copy_file_range:2:INT", "apply fix.ips t.bin --backup",
     -1, SIGINT, "", "", {}},

    // 14: the program takes its name last.
    {"14 make: killed at the music's rename", {}, "rename:1:KILL", kMakeFull, -1, SIGKILL, "", "",
     {{".fix.xm.XXXXXX", kAnyBytes},
      {".fix.txt.XXXXXX", kAnyBytes},
      {".fix.html.XXXXXX", kAnyBytes},
      {".fix.exe.XXXXXX", kAnyBytes}}},
    {"14 make: killed at the text's rename", {}, "rename:2:KILL", kMakeFull, -1, SIGKILL, "", "",
     {{"fix.xm", kMade},
      {".fix.txt.XXXXXX", kAnyBytes},
      {".fix.html.XXXXXX", kAnyBytes},
      {".fix.exe.XXXXXX", kAnyBytes}}},
    {"14 make: killed at the page's rename", {}, "rename:3:KILL", kMakeFull, -1, SIGKILL, "", "",
     {{"fix.xm", kMade}, {"fix.txt", kMade}, {".fix.html.XXXXXX", kAnyBytes}, {".fix.exe.XXXXXX", kAnyBytes}}},
    {"14 make: killed at the program's rename", {}, "rename:4:KILL", kMakeFull, -1, SIGKILL, "", "",
     {{"fix.xm", kMade}, {"fix.txt", kMade}, {"fix.html", kMade}, {".fix.exe.XXXXXX", kAnyBytes}}},
    {"14 make: killed at the program's rename over an older one",
     [](const fs::path& at) {
       Put(at, "fix.exe", "an older patch program");
       return true;
     },
     "rename:4:KILL", kMakeFull, -1, SIGKILL, "", "",
     {{"fix.xm", kMade},
      {"fix.txt", kMade},
      {"fix.html", kMade},
      {"fix.exe", "an older patch program"},
      {".fix.exe.XXXXXX", kAnyBytes}}},
};

}  // namespace

TEST_F(PakwrightFaults, WhatTheUserOwnsIsWholeOrAbsent) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The faults are injected into the system's C library, which a
    // Windows program does not call; its cases without a fault still run.
    if (!c.fault.empty() && WindowsToolUnderTest(kPakwrightUnderTest)) continue;
    bool arranged = false;
    // What the same run makes without the fault.
    std::map<std::string, std::string> made;
    Fresh(c.arrange, arranged);
    if (!arranged) {
      std::printf("skipped (this system cannot make its files): %s\n", c.name);
      continue;
    }
    Run(c.arguments);
    for (const auto& [name, expected] : c.left) {
      if (expected == kMade) made[name] = Read(name);
    }

    Fresh(c.arrange, arranged);
    EXPECT_EQ(RunWithFault(c.fault, c.arguments), c.exit);
    EXPECT_EQ(signal_, c.signal);
    EXPECT_EQ(out_, c.out);
    EXPECT_EQ(err_, c.err);

    std::map<std::string, std::string> expected = c.left;
    for (const auto& [name, bytes] : Inputs()) expected.emplace(name, bytes);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : expected) names.push_back(name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Listed(), names);
    for (const auto& [name, bytes] : expected) {
      const fs::path path = folder_ / name;
      if (bytes == kAnyBytes || !fs::exists(fs::symlink_status(path))) continue;
      if (bytes == kFolder) {
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(path))) << name;
      } else if (bytes == kSpecial) {
        EXPECT_TRUE(fs::is_character_file(path) || fs::is_fifo(path)) << name;
      } else if (bytes.starts_with(kLinkTo)) {
        ASSERT_TRUE(fs::is_symlink(path)) << name;
        EXPECT_EQ(fs::read_symlink(path).string(), bytes.substr(kLinkTo.size())) << name;
      } else if (bytes == kMade) {
        EXPECT_EQ(Read(name), made[name]) << name;
      } else {
        EXPECT_EQ(Read(name), bytes) << name;
      }
    }
  }
}
