// fix.html: the page form.html with a patch program carried in it, and the
// checks that keep pakwright from carrying anything the program could not
// run.

#include "program/patch_page.h"

#include <gtest/gtest.h>

#include "ips_builder.h"
#include "pe_fixture.h"
#include "program/program_stamp.h"
#include "refusal_of.h"

namespace {

// The element that CarryInPage replaces. Its id has no ending, while the carried parts use
// form-carried-name, -program, -text and -music.
const std::string kMarker = R"(<script type="application/octet-stream" id="form-carried"></script>)";
// Text on both sides of the marker, with a script element of its own after it, lets the tests see
// that the surroundings stay.
const std::string kPage = "<html><body>\n" + kMarker + "\n<script>page</script></body></html>\n";

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The page made of page, as text.
std::string Made(const std::string& page, ByteSpan program, const std::string& programName,
                 const CarriedFiles& carried = {}, const std::string& pageName = "form.html") {
  const Bytes made = CarryInPage(Of(page), pageName, program, programName, carried);
  return std::string(made.begin(), made.end());
}

// What a carried part's element holds, or nothing when the page has none.
std::optional<std::string> Carried(const std::string& page, const std::string& id) {
  // The closing quote and bracket belong to the search, so an id is matched whole and not as the
  // start of a longer one.
  const std::string open = R"(<script type="application/octet-stream" id="form-carried-)" + id + R"(">)";
  const auto at = page.find(open);
  // No value means that the element is absent, while an element without content gives an empty
  // string. The checks for absent side files and the base64 case of no bytes need the two kept
  // apart.
  if (at == std::string::npos) return std::nullopt;
  const auto begin = at + open.size();
  // Base64 has no "<", so the first closing tag after begin ends this element.
  return page.substr(begin, page.find("</script>", begin) - begin);
}

// The default image is built anew for each call; a test passes its own to stamp a program with an
// altered resource.
Bytes PatchProgram(const Bytes& ips, const Bytes& image = MakePeFixture().bytes) {
  return StampPatchProgram(image, "form.exe", ips, "fix.ips", "09/21/2016 6:16:11", std::nullopt).bytes;
}

// The fixture program with one thing changed.
Bytes Fixture(void (*change)(PeFixtureOptions&)) {
  PeFixtureOptions options;
  // A plain function pointer is enough, since the lambdas passed in capture nothing.
  change(options);
  return MakePeFixture(options).bytes;
}

// Two records, the last a run, so the patch ends in the run's value 0xFF followed by "EOF". The
// cut in the refusal test relies on this.
const Bytes kIps = IpsBuilder().Plain(0x10, "AB").Run(0x20, 3, 0xFF).End();

}  // namespace

TEST(CarryInPage, CarriesNameProgramAndSideFilesInPlaceOfTheMarker) {
  const Bytes program = PatchProgram(kIps);
  const Bytes text = Of("Read me");
  const Bytes music = Of("XM");
  const std::string page = Made(kPage, program, "fix.exe", {text, music});
  EXPECT_EQ(page.find(kMarker), std::string::npos);
  EXPECT_EQ(Carried(page, "name"), "Zml4LmV4ZQ==");  // "fix.exe"
  EXPECT_EQ(Carried(page, "text"), "UmVhZCBtZQ==");  // "Read me"
  EXPECT_EQ(Carried(page, "music"), "WE0=");         // "XM"
  ASSERT_TRUE(Carried(page, "program"));
  // Every 3 bytes, or a part of 3 at the end, give 4 characters: 7 bytes would give (7 + 2) / 3 *
  // 4 = 12.
  EXPECT_EQ(Carried(page, "program")->size(), (program.size() + 2) / 3 * 4);
  // The rest of the page stays as it was.
  EXPECT_TRUE(page.starts_with("<html><body>\n<script type=\"application/octet-stream\" id=\"form-carried-name\">"));
  // Together with the check of the start, this holds the parts to the marker's place, the name
  // first.
  EXPECT_TRUE(page.ends_with("</script>\n<script>page</script></body></html>\n"));

  // Without side files the page carries none.
  const std::string bare = Made(kPage, program, "fix.exe");
  EXPECT_FALSE(Carried(bare, "text"));
  EXPECT_FALSE(Carried(bare, "music"));
}

// Base64 as RFC 4648 gives it, with its padding, for every length mod 3.
TEST(CarryInPage, CarriedBytesAreBase64) {
  // The name serves as the way in because it may be any bytes. The program can be empty here,
  // since CarryInPage leaves checking it to CheckPatchProgram. The last case has a zero byte,
  // hence its explicit length, and yields both "/" and "+".
  const struct {
    std::string bytes;
    std::string base64;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xFF\x00\xFE", 3), "/wD+"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Carried(Made(kPage, {}, c.bytes), "name"), c.base64) << c.base64;
  }
}

// The three pages have no marker, two markers, and parts already carried. The last is refused
// because carrying replaced its marker, so a finished page cannot be filled twice.
TEST(CarryInPage, RefusesAPageWithoutExactlyOnePlaceForTheProgram) {
  const Bytes program = PatchProgram(kIps);
  const std::string carried = Made(kPage, program, "fix.exe");
  for (const std::string& page : {std::string("<html></html>"), kPage + kMarker, carried}) {
    EXPECT_NE(RefusalOf([&] { Made(page, program, "fix.exe", {}, "other.html"); })
                  .find("other.html is not the page form.html"),
              std::string::npos);
  }
}

TEST(CheckPatchProgram, TakesAPatchProgramMadeByPakwrightCountingItsRecords) {
  // A patch without records is still a patch program: its payload is "PATCH" followed directly by
  // "EOF".
  for (const auto& [ips, records] : {std::pair{kIps, 2u}, std::pair{IpsBuilder().End(), 0u}}) {
    const CheckedProgram checked = CheckPatchProgram(PatchProgram(ips), "fix.exe");
    EXPECT_EQ(checked.records, records);
    EXPECT_TRUE(checked.warnings.empty());
  }
}

TEST(CheckPatchProgram, RefusesWhatTheProgramCouldNotRun) {
  const Bytes good = PatchProgram(kIps);
  // The second record then lacks its last byte, so the refusal names record 2 and not the end
  // marker.
  const Bytes cut(good.begin(), good.end() - 4);  // "EOF" and the last run's value
  Bytes noEof(good.begin(), good.end() - 3);
  // StampPatchProgram refuses an image without the date resource, so the payload is joined on by
  // hand: four zeros, which open the signature, then the patch.
  Bytes withoutDate = Fixture([](PeFixtureOptions& options) { options.dateName = "SOMETHING_ELSE"; });
  withoutDate.insert(withoutDate.end(), {0, 0, 0, 0});
  withoutDate.insert(withoutDate.end(), kIps.begin(), kIps.end());
  // Stamping lets this image through, as no new pixels are given, so the picture's shape is left
  // for CheckPatchProgram to refuse.
  const Bytes smallPicture = Fixture([](PeFixtureOptions& options) { options.width = 100; });
  const struct {
    const char* what;
    // The last case is a whole payload of 4 + 5 + 3 = 12 bytes with no executable before it, so
    // only the check of the image can refuse it.
    Bytes program;
    const char* refusal;
  } cases[] = {
      {"the plain program", MakePeFixture().bytes, "fix.exe: no payload signature: this is not a patch program"},
      {"a payload cut short", cut, "fix.exe: the payload is broken: record 2 at offset"},
      {"a payload without EOF", noEof, "the payload is broken: the \"EOF\" marker is missing"},
      {"a program without its date", withoutDate, "the program has no FORM_CREATION_DATE resource of 32 bytes"},
      {"a picture of another shape", PatchProgram(kIps, smallPicture), "FORM1_IMAGESHOW1_BRUSH_BMP resource is 100 x 224"},
      {"no Windows program", Of(std::string("\0\0\0\0PATCHEOF", 12)), "fix.exe: not a Windows executable"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(RefusalOf([&] { CheckPatchProgram(c.program, "fix.exe"); }).find(c.refusal), std::string::npos) << c.what;
  }
}

TEST(CheckPatchProgram, WarnsOfBytesAfterTheEndMarker) {
  Bytes program = PatchProgram(kIps);
  program.insert(program.end(), {'x', 'y'});
  // The patch itself is sound, so the extra bytes give a warning and not a refusal.
  const auto warnings = CheckPatchProgram(program, "fix.exe").warnings;
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("fix.exe: 2 bytes after the \"EOF\" marker"), std::string::npos) << warnings[0];
}
