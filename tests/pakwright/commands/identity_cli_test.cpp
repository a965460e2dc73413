// The identity through pakwright's command line: make stamps it from the
// two files or from --ips with --expect, and says so; inspect shows it.

#include <gtest/gtest.h>

#include <filesystem>

#include "ips_builder.h"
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
