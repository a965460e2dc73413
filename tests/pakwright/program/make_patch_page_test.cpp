// pakwright html as work on bytes: the page carrying a patch program and
// the side files beside it, refused for what the program could not run.

#include "program/make_patch_page.h"

#include <gtest/gtest.h>

#include "demo_tune.h"
#include "ips_builder.h"
#include "pe_fixture.h"
#include "program/patch_page.h"
#include "program/program_stamp.h"
#include "refusal_of.h"
#include "xm_fixtures.h"
#include "xm_writer.h"

namespace {

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The least page that CarryInPage takes: one empty element with the id form-carried, which the
// carried parts replace.
const Bytes kPage = Of(R"(<html><script type="application/octet-stream" id="form-carried"></script></html>)");

// The plain record and the run are the two records counted below. No picture is given, so the
// fixture keeps its own.
Bytes PatchProgram() {
  const Bytes ips = IpsBuilder().Plain(0x10, "AB").Run(0x20, 3, 0xFF).End();
  return StampPatchProgram(MakePeFixture().bytes, "form.exe", ips, "fix.ips", "09/21/2016 6:16:11", std::nullopt)
      .bytes;
}

}  // namespace

// The expected page comes from calling CarryInPage directly, so this checks what MakePatchPage
// hands to it: "dist/fix.exe" shortened to "fix.exe", and the text ahead of the music.
TEST(MakePatchPage, CarriesTheProgramByItsFileNameWithWhatLiesBesideIt) {
  const Bytes program = PatchProgram();
  const Bytes text = Of("Read me");
  const Bytes music = DemoTuneBytes();
  const MadePatchPage made =
      MakePatchPage({{"dist/fix.exe", program}, {"web.html", kPage}, NamedInput{"dist/fix.txt", text},
                     NamedInput{"dist/fix.xm", music}});
  EXPECT_EQ(made.bytes, CarryInPage(kPage, "web.html", program, "fix.exe", {text, music}));
  EXPECT_EQ(made.records, 2u);
  EXPECT_TRUE(made.warnings.empty());

  // Alone, with what the program carries but never reads warned of.
  Bytes trailing = program;
  trailing.insert(trailing.end(), {'x', 'y'});
  const MadePatchPage alone = MakePatchPage({{"fix.exe", trailing}, {"web.html", kPage}, std::nullopt, std::nullopt});
  // The two extra bytes bring a warning but are still carried: the page holds the program exactly
  // as given.
  EXPECT_EQ(alone.bytes, CarryInPage(kPage, "web.html", trailing, "fix.exe", {}));
  // An assertion that ends the test here, so that an empty list is not indexed below.
  ASSERT_EQ(alone.warnings.size(), 1u);
  EXPECT_NE(alone.warnings[0].find("2 bytes after the \"EOF\" marker"), std::string::npos) << alone.warnings[0];
}

// Each case spoils one input and leaves the others good, so the expected words must come from the
// check of that input.
TEST(MakePatchPage, RefusesWhatTheProgramCouldNotRun) {
  const Bytes program = PatchProgram();
  xmwriter::Module tooMany = BasicModule();
  // One sample more than the 16 the player takes for an instrument.
  tooMany.Instruments[0].Samples.assign(17, xmwriter::Sample::Pcm8({1, 2}));
  const Bytes many = xmwriter::WriteXm(tooMany);
  const Bytes otherPage = Of("<html></html>");
  // The fixture before stamping, so it has no payload signature.
  const Bytes plain = MakePeFixture().bytes;
  const struct {
    const char* name;
    PageRequest request;
    const char* says;
  } cases[] = {
      {"the plain program", {{"form.exe", plain}, {"web.html", kPage}, std::nullopt, std::nullopt},
       "no payload signature: this is not a patch program"},
      {"music it would not play", {{"fix.exe", program}, {"web.html", kPage}, std::nullopt, NamedInput{"fix.xm", many}},
       "fix.xm: the program would not play it: instrument 1 has 17 samples"},
      {"another page", {{"fix.exe", program}, {"other.html", otherPage}, std::nullopt, std::nullopt},
       "other.html is not the page form.html"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(RefusalOf([&] { MakePatchPage(c.request); }).find(c.says), std::string::npos) << c.name;
  }
}
