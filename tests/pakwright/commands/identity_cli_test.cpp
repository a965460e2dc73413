// The identity through pakwright's command line: make stamps it from the
// two files or from --ips with --expect, and says so; inspect shows it;
// apply checks the target with it, as "Select file" does.

#include <gtest/gtest.h>

#include <filesystem>

#include "ips_builder.h"
#include "patch/identity_resource.h"
#include "pe_fixture.h"
#include "tool_folder.h"

namespace fs = std::filesystem;

namespace {

// "The quick brown fox ..." becomes "... cat ...!!" (CRC-32 of each as zlib
// gives it).
const std::string kOriginal = "The quick brown fox jumps over the lazy dog.";
const std::string kModified = "The quick brown cat jumps over the lazy dog!!";
const std::string kIdentityLine =
    "made for: 44 bytes, CRC-32 519025E9; makes: 45 bytes, CRC-32 5FCDC979";

class IdentityCommand : public ToolFolder {
 protected:
  void SetUp() override {
    ToolFolder::SetUp();
    Write("form.exe", MakePeFixture({.identity = true}).bytes);
    Write("old-form.exe", MakePeFixture().bytes);
    Write("game.bin", kOriginal);
    Write("fixed.bin", kModified);
    const auto ips = IpsBuilder().Plain(16, "cat").Plain(43, "!!").End();
    Write("fix.ips", ips);
  }
};

}  // namespace

TEST_F(IdentityCommand, MakeStampsItAndSaysSoAndInspectShowsIt) {
  const struct {
    const char* name;
    const char* patch;
    bool stamped;
  } cases[] = {
      {"from the two files", "--original game.bin --modified fixed.bin", true},
      {"from --ips with --expect", "--ips fix.ips --expect game.bin", true},
      {"from --ips alone: none", "--ips fix.ips", false},
      {"from the two files, with an older form.exe: none", "--original game.bin --modified fixed.bin", false},
  };
  for (const auto& c : cases) {
    const std::string program = std::string(c.name).find("older") != std::string::npos ? "old-form.exe" : "form.exe";
    ASSERT_EQ(Run("make --program " + program + " " + c.patch + " --out fix.exe --date '09/21/2016 6:16:11'"), 0)
        << c.name << ": " << err_;
    const std::string summary = "fix.exe: 2 records, created 09/21/2016 6:16:11\n";
    EXPECT_EQ(out_, c.stamped ? summary + "fix.exe: " + kIdentityLine + "\n" : summary) << c.name;
    EXPECT_EQ(err_, "") << c.name;
    ASSERT_EQ(Run("inspect fix.exe"), 0) << c.name;
    EXPECT_EQ(out_.find(kIdentityLine + "\n") != std::string::npos, c.stamped) << c.name << ": " << out_;
    EXPECT_EQ(out_.find("made for"), c.stamped ? out_.find(kIdentityLine) : std::string::npos) << c.name;
  }
}

TEST_F(IdentityCommand, ExpectGoesWithIpsAndNeedsAProgramThatCarriesIt) {
  EXPECT_EQ(Run("make --program form.exe --original game.bin --modified fixed.bin --expect game.bin --out fix.exe"), 2);
  EXPECT_NE(err_.find("--expect requires --ips"), std::string::npos) << err_;
  EXPECT_EQ(Run("make --program form.exe --ips fix.ips --expect missing.bin --out fix.exe"), 1);
  EXPECT_NE(err_.find("cannot read missing.bin"), std::string::npos) << err_;
  EXPECT_EQ(Run("make --program old-form.exe --ips fix.ips --expect game.bin --out fix.exe"), 1);
  EXPECT_NE(err_.find("old-form.exe has no FORM_FILE_IDENTITY resource"), std::string::npos) << err_;
  EXPECT_NE(err_.find("nothing written"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(folder_ / "fix.exe"));
  EXPECT_EQ(Run("make --program form.exe --ips fix.ips --expect fix.exe --out fix.exe"), 1) << "an input as output";
}

// apply with a patch program that knows its file: the right file is
// patched as ever (atomically or in place); one already patched is left
// alone; another is refused with the figures, writing nothing, unless
// --force; a damaged identity, or a plain IPS patch, checks nothing.
TEST_F(IdentityCommand, ApplyChecksTheTargetFirst) {
  ASSERT_EQ(Run("make --program form.exe --original game.bin --modified fixed.bin --out fix.exe"), 0) << err_;
  // The same program with its identity damaged: one figure changed.
  std::string damaged = Read("fix.exe");
  const std::size_t figure = damaged.find("made for: 44 bytes");
  ASSERT_NE(figure, std::string::npos);
  damaged[figure + 10] = '5';
  Write("damaged.exe", damaged);
  const std::string sameSize = "The quick brown fox jumps over the lazy dog?";
  const std::string otherSize = "The quick brown fox jumps over the lazy dog";
  const std::string wrong = " is not the file this patch was made for (expected: 44 bytes, CRC-32 519025E9; this file: ";
  const struct {
    const char* name;
    const char* patch;
    std::string target;
    const char* options;
    int exit;
    std::string out;     // with "t.bin"
    std::string err;     // "" for none; else what it holds
    std::string result;  // t.bin afterwards
    bool backup;         // t.bin_backup there afterwards
  } cases[] = {
      {"the right file", "fix.exe", kOriginal, "", 0, "t.bin: 2 records applied\n", "", kModified, false},
      {"the right file, in place, with a backup", "fix.exe", kOriginal, "--in-place --backup", 0,
       "t.bin_backup: the backup copy of t.bin\nt.bin: 2 records applied\n", "", kModified, true},
      {"already patched: nothing to do, no backup", "fix.exe", kModified, "--backup", 0,
       "t.bin: already patched (45 bytes, CRC-32 5FCDC979): nothing to do\n", "", kModified, false},
      {"another file of the same size", "fix.exe", sameSize, "--backup", 1, "",
       "t.bin" + wrong + "44 bytes, CRC-32 3B20051B); --force patches it anyway; nothing written", sameSize, false},
      {"another file of another size", "fix.exe", otherSize, "", 1, "",
       "t.bin" + wrong + "43 bytes, CRC-32 414FA339); --force patches it anyway; nothing written", otherSize, false},
      {"another file, --force", "fix.exe", sameSize, "--force", 0, "t.bin: 2 records applied\n",
       "t.bin" + wrong + "44 bytes, CRC-32 3B20051B): patched all the same, as --force asks",
       "The quick brown cat jumps over the lazy dog!!", false},
      {"a damaged identity checks nothing", "damaged.exe", sameSize, "", 0, "t.bin: 2 records applied\n",
       "damaged.exe: its identity resource is damaged (its check does not hold), so the file it patches was not "
       "checked",
       "The quick brown cat jumps over the lazy dog!!", false},
      {"a plain IPS patch checks nothing", "fix.ips", sameSize, "", 0, "t.bin: 2 records applied\n", "",
       "The quick brown cat jumps over the lazy dog!!", false},
  };
  for (const auto& c : cases) {
    Write("t.bin", c.target);
    fs::remove(folder_ / "t.bin_backup");
    EXPECT_EQ(Run(std::string("apply ") + c.patch + " t.bin " + c.options), c.exit) << c.name << ": " << err_;
    EXPECT_EQ(out_, c.out) << c.name;
    if (c.err.empty()) {
      EXPECT_EQ(err_, "") << c.name;
    } else {
      EXPECT_NE(err_.find(c.err), std::string::npos) << c.name << ": " << err_;
    }
    EXPECT_EQ(Read("t.bin"), c.result) << c.name;
    EXPECT_EQ(fs::exists(folder_ / "t.bin_backup"), c.backup) << c.name;
    if (c.backup) {
      EXPECT_EQ(Read("t.bin_backup"), c.target) << c.name;
    }
  }
  // Nothing left beside the target by a refusal.
  EXPECT_EQ(Files(), (std::vector<std::string>{"damaged.exe", "fix.exe", "fix.ips", "fixed.bin", "form.exe",
                                               "game.bin", "old-form.exe", "t.bin"}));
}

// html carries the program whole, its identity with it; a damaged one is
// warned of, since the page will check nothing.
TEST_F(IdentityCommand, HtmlWarnsOfADamagedIdentity) {
  Write("web.html", R"(<html><script type="application/octet-stream" id="form-carried"></script></html>)");
  ASSERT_EQ(Run("make --program form.exe --original game.bin --modified fixed.bin --out fix.exe"), 0) << err_;
  ASSERT_EQ(Run("html fix.exe --page web.html"), 0) << err_;
  EXPECT_EQ(err_, "");
  std::string damaged = Read("fix.exe");
  damaged[damaged.find("form identity 1") + 14] = '2';
  Write("fix.exe", damaged);
  ASSERT_EQ(Run("html fix.exe --page web.html"), 0) << err_;
  EXPECT_NE(err_.find("its identity resource is damaged (its version, \"2\", is unknown): the page will check no file"),
            std::string::npos)
      << err_;
}
