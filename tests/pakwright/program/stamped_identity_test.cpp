// The identity pakwright make stamps into a patch program: the file the
// patch is for and the file "Patch!" makes of it, from the two files or
// from --ips with --expect; nothing from --ips alone; and the programs that
// cannot carry one.

#include <gtest/gtest.h>

#include <string>

#include "diff/checked_diff.h"
#include "ips_builder.h"
#include "ips/program_identity.h"
#include "patch/identity_resource.h"
#include "pe_fixture.h"
#include "program/make_patch_program.h"
#include "program/patch_identity.h"
#include "program/program_stamp.h"
#include "refusal_of.h"

namespace {

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

const char kDate[] = "09/21/2016 6:16:11";

struct Inputs {
  Bytes program = MakePeFixture({.identity = true}).bytes;
  Bytes oldProgram = MakePeFixture().bytes;  // without the identity resource
  Bytes original = Of("The quick brown fox jumps over the lazy dog.");
  Bytes modified = Of("The quick brown cat jumps over the lazy dog!!");
  // Turns the original into the modified file.
  Bytes ips = IpsBuilder().Plain(16, "cat").Plain(43, "!!").End();
};

MakeRequest Request(const Inputs& inputs, const Bytes& program) {
  MakeRequest request;
  request.program = {"form.exe", program};
  request.patch = PatchFromIps{{"fix.ips", inputs.ips}};
  request.date = kDate;
  request.out = {"dist/fix.exe", "dist/fix.xm", "dist/fix.txt", "dist/fix.html"};
  return request;
}

const Bytes& ProgramOf(const MadePatchProgram& made) { return made.outputs.back().bytes; }

}  // namespace

// "Patch!" applied in memory, growth and all: what the program then finds
// after patching.
TEST(StampedIdentity, TheFileItMakesIsThePatchAppliedAsPatchDoes) {
  const struct {
    const char* name;
    Bytes original;
    Bytes patch;
    Bytes result;
  } cases[] = {
      {"in place, the later record winning", Of("0123456789"), IpsBuilder().Plain(1, "xy").Plain(2, "Z").End(),
       Of("0xZ3456789")},
      {"past the end: the file grows with zeros", Of("0123"), IpsBuilder().Plain(6, "ab").End(),
       Of(std::string("0123\0\0ab", 8))},
      {"a run", Of("0123456789"), IpsBuilder().Run(3, 4, '-').End(), Of("012----789")},
      {"no records", Of("0123"), IpsBuilder().End(), Of("0123")},
  };
  for (const auto& c : cases) {
    const PatchIdentity identity = PatchIdentityOf(c.original, c.patch);
    EXPECT_EQ(identity.original, IdentityOfBytes(c.original)) << c.name;
    EXPECT_EQ(identity.modified, IdentityOfBytes(c.result)) << c.name;
  }
}

TEST(StampedIdentity, MakeStampsItFromTheTwoFilesOrFromTheExpectedFile) {
  const Inputs inputs;
  const PatchIdentity fromFiles{IdentityOfBytes(inputs.original), IdentityOfBytes(inputs.modified)};
  // --keep-tail: the patched file keeps the original's last bytes.
  const Bytes shorter = Of("The quick brown cat");
  const PatchIdentity keptTail{IdentityOfBytes(inputs.original),
                               IdentityOfBytes(Of("The quick brown cat jumps over the lazy dog."))};
  const struct {
    const char* name;
    std::function<void(MakeRequest&)> patch;
    std::optional<PatchIdentity> identity;
  } cases[] = {
      {"--original and --modified",
       [&](MakeRequest& r) { r.patch = PatchFromFiles{{"game.bin", inputs.original}, {"fixed.bin", inputs.modified}}; },
       fromFiles},
      {"--keep-tail", [&](MakeRequest& r) {
         r.patch = PatchFromFiles{{"game.bin", inputs.original}, {"short.bin", shorter}, true};
       }, keptTail},
      {"--ips with --expect", [&](MakeRequest& r) { r.expect = NamedInput{"game.bin", inputs.original}; }, fromFiles},
      {"--ips alone", [](MakeRequest&) {}, std::nullopt},
  };
  const std::size_t identityAt = MakePeFixture({.identity = true}).identityAt;
  for (const auto& c : cases) {
    MakeRequest request = Request(inputs, inputs.program);
    c.patch(request);
    const MadePatchProgram made = MakePatchProgram(request);
    EXPECT_EQ(made.identity, c.identity) << c.name;
    const IdentityReading reading = IdentityOfProgram(ProgramOf(made));
    EXPECT_EQ(reading.identity, c.identity) << c.name << ": the program carries what make says";
    EXPECT_FALSE(reading.damage) << c.name;

    // Nothing else differs from the program stamped without an identity.
    Bytes stamped = ProgramOf(made);
    const Bytes none = IdentityResource(std::nullopt);
    std::copy(none.begin(), none.end(), stamped.begin() + static_cast<std::ptrdiff_t>(identityAt));
    Bytes patch = inputs.ips;
    if (const auto* files = std::get_if<PatchFromFiles>(&request.patch)) {
      patch = CheckedDiff(files->original.bytes, files->modified.bytes, {files->keepTail, "", ""}).patch;
    }
    const Bytes asBefore = StampPatchProgram(inputs.program, "form.exe", patch, "", kDate, std::nullopt).bytes;
    EXPECT_EQ(stamped, asBefore) << c.name;
  }
}

TEST(StampedIdentity, AProgramWithoutTheResourceIsMadeAsEverOrRefusedForExpect) {
  const Inputs inputs;
  // From the two files: as it always was made, checking nothing.
  MakeRequest fromFiles = Request(inputs, inputs.oldProgram);
  fromFiles.patch = PatchFromFiles{{"game.bin", inputs.original}, {"fixed.bin", inputs.modified}};
  const MadePatchProgram made = MakePatchProgram(fromFiles);
  EXPECT_FALSE(made.identity);
  EXPECT_TRUE(made.warnings.empty());
  EXPECT_FALSE(IdentityOfProgram(ProgramOf(made)).identity);

  // --expect asks for the identity alone: refused.
  MakeRequest expect = Request(inputs, inputs.oldProgram);
  expect.expect = NamedInput{"game.bin", inputs.original};
  EXPECT_EQ(RefusalOf([&] { MakePatchProgram(expect); }),
            "form.exe has no FORM_FILE_IDENTITY resource (a form.exe built before the check of the file it "
            "patches), so it cannot carry game.bin's identity");

  // A resource of another size is not the program's.
  const Bytes odd = MakePeFixture({.identity = true, .identitySize = 64}).bytes;
  MakeRequest oddSize = Request(inputs, odd);
  oddSize.expect = NamedInput{"game.bin", inputs.original};
  EXPECT_EQ(RefusalOf([&] { MakePatchProgram(oddSize); }),
            "form.exe: the program's FORM_FILE_IDENTITY resource has 64 bytes, not 160");

  // An expected file beside the two files makes no sense.
  fromFiles.expect = NamedInput{"other.bin", inputs.original};
  EXPECT_NE(RefusalOf([&] { MakePatchProgram(fromFiles); }), "");
}
