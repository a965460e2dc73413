// pakwright make as work on bytes: every output with its kind and name, in
// the order they take their names, the warnings in the order the command
// prints them, and the refusals, all without a file system.

#include "program/make_patch_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_tune.h"
#include "diff/checked_diff.h"
#include "ips_builder.h"
#include "pe_fixture.h"
#include "program/info_text_file.h"
#include "program/patch_page.h"
#include "program/program_stamp.h"
#include "refusal_of.h"
#include "xm_fixtures.h"
#include "xm_writer.h"

namespace {

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

const char kDate[] = "09/21/2016 6:16:11";
const std::string kPage =
    "<html>" + std::string(R"(<script type="application/octet-stream" id="form-carried"></script>)") + "</html>\n";

// The inputs of one request, held for as long as it runs.
struct Inputs {
  Bytes program = MakePeFixture().bytes;
  Bytes ips = IpsBuilder().Plain(0x10, "AB").Run(0x20, 3, 0xFF).End();
  Bytes music = DemoTuneBytes();
  Bytes text = Of("My fix\nfor my game\n");
  Bytes page = Of(kPage);
  Bytes original = Of("The quick brown fox jumps over the lazy dog.");
  Bytes modified = Of("The quick brown cat jumps over the lazy dog!!");
};

const OutputNames kOut{"dist/fix.exe", "dist/fix.xm", "dist/fix.txt", "dist/fix.html"};

MakeRequest PlainRequest(const Inputs& inputs) {
  MakeRequest request;
  request.program = {"form.exe", inputs.program};
  request.patch = PatchFromIps{{"fix.ips", inputs.ips}};
  request.date = kDate;
  request.out = kOut;
  return request;
}

MakeRequest FullRequest(const Inputs& inputs) {
  MakeRequest request = PlainRequest(inputs);
  request.music = NamedInput{"tune.xm", inputs.music};
  request.text = NamedInput{"info.txt", inputs.text};
  request.page = NamedInput{"web.html", inputs.page};
  return request;
}

std::vector<OutputKind> KindsOf(const MadePatchProgram& made) {
  std::vector<OutputKind> kinds;
  for (const MadeOutput& output : made.outputs) kinds.push_back(output.kind);
  return kinds;
}

const MadeOutput& OutputOf(const MadePatchProgram& made, OutputKind kind) {
  for (const MadeOutput& output : made.outputs) {
    if (output.kind == kind) return output;
  }
  throw std::logic_error("no such output");
}

}  // namespace

TEST(MakePatchProgram, GivesEveryOutputNamedAndInTheOrderTheyTakeTheirNames) {
  const Inputs inputs;
  std::vector<MakeStep> steps;
  MakeRequest request = FullRequest(inputs);
  request.stepBegins = [&](MakeStep step) { steps.push_back(step); };
  const MadePatchProgram made = MakePatchProgram(request);

  // The program last, after its music, text and page, so it never stands
  // without them.
  EXPECT_EQ(KindsOf(made), (std::vector<OutputKind>{OutputKind::Music, OutputKind::Text, OutputKind::Page,
                                                     OutputKind::Program}));
  std::vector<std::string> names;
  for (const MadeOutput& output : made.outputs) names.push_back(output.name);
  EXPECT_EQ(names, (std::vector<std::string>{"dist/fix.xm", "dist/fix.txt", "dist/fix.html", "dist/fix.exe"}));

  const Bytes program =
      StampPatchProgram(inputs.program, "form.exe", inputs.ips, "fix.ips", kDate, std::nullopt).bytes;
  const Bytes text = PrepareInfoText(inputs.text).bytes;
  EXPECT_EQ(OutputOf(made, OutputKind::Program).bytes, program);
  EXPECT_EQ(OutputOf(made, OutputKind::Music).bytes, inputs.music);
  EXPECT_EQ(OutputOf(made, OutputKind::Text).bytes, Of("My fix\r\nfor my game\r\n"));
  // The page calls the program by its file name and carries what the
  // program finds beside it: the music and text written now.
  EXPECT_EQ(OutputOf(made, OutputKind::Page).bytes,
            CarryInPage(inputs.page, "web.html", program, "fix.exe", {text, inputs.music}));

  EXPECT_TRUE(made.warnings.empty());
  EXPECT_EQ(made.records, 2u);
  EXPECT_EQ(made.songTitle, "form demo tune");
  EXPECT_EQ(made.songChannels, 6u);
  EXPECT_EQ(made.textChanges, std::vector<std::string>{"line ends made CR LF"});
  EXPECT_EQ(steps, (std::vector<MakeStep>{MakeStep::Music, MakeStep::Text, MakeStep::Stamp, MakeStep::Page}));

  // Without side files and page: the program alone.
  const MadePatchProgram plain = MakePatchProgram(PlainRequest(inputs));
  EXPECT_EQ(KindsOf(plain), std::vector<OutputKind>{OutputKind::Program});
  EXPECT_EQ(plain.outputs[0].bytes, program);
}

TEST(MakePatchProgram, MakesThePatchFromTwoFilesAsDiffDoes) {
  const Inputs inputs;
  std::vector<MakeStep> steps;
  MakeRequest request = PlainRequest(inputs);
  request.patch = PatchFromFiles{{"game.bin", inputs.original}, {"fixed.bin", inputs.modified}};
  request.stepBegins = [&](MakeStep step) { steps.push_back(step); };
  const MadePatchProgram made = MakePatchProgram(request);

  const IpsDiff diff = CheckedDiff(inputs.original, inputs.modified, {false, "game.bin", "fixed.bin"});
  EXPECT_EQ(made.outputs.at(0).bytes,
            StampPatchProgram(inputs.program, "form.exe", diff.patch, "", kDate, std::nullopt).bytes);
  EXPECT_EQ(made.records, diff.records);
  EXPECT_EQ(steps, (std::vector<MakeStep>{MakeStep::Diff, MakeStep::Stamp}));

  // The diff's refusals name the files.
  request.patch = PatchFromFiles{{"fixed.bin", inputs.modified}, {"short.bin", inputs.original}};
  EXPECT_NE(RefusalOf([&] { MakePatchProgram(request); }).find("short.bin (44 bytes) is shorter than fixed.bin"),
            std::string::npos);
  // With keepTail it goes through, warning that the tail stays.
  std::get<PatchFromFiles>(request.patch).keepTail = true;
  const MadePatchProgram kept = MakePatchProgram(request);
  ASSERT_EQ(kept.warnings.size(), 1u);
  EXPECT_NE(kept.warnings[0].find("the patched file keeps the last 1 byte of fixed.bin"), std::string::npos)
      << kept.warnings[0];
}

// The warnings come in the order the command prints them: the patch's own
// first, then the diff's, the music's and the text's; a side file left from
// before is warned of only where nothing is written over it.
TEST(MakePatchProgram, WarnsInTheOrderOfThePatchThenItsInputsThenLeftovers) {
  Inputs inputs;
  inputs.ips.insert(inputs.ips.end(), {0, 0x10, 0});  // a truncation size after "EOF"
  inputs.music[0] = 'e';                             // loads, but not as XM modules begin
  inputs.text.push_back(0);                          // the program shows nothing after a zero byte
  MakeRequest request = FullRequest(inputs);
  request.page.reset();
  request.musicBeside.there = true;
  request.textBeside.there = true;
  const MadePatchProgram made = MakePatchProgram(request);
  ASSERT_EQ(made.warnings.size(), 3u);
  EXPECT_TRUE(made.warnings[0].starts_with("fix.ips: 3 bytes after the \"EOF\" marker")) << made.warnings[0];
  EXPECT_TRUE(made.warnings[1].starts_with("tune.xm: it does not begin with \"Extended Module: \"")) << made.warnings[1];
  EXPECT_TRUE(made.warnings[2].starts_with("info.txt: ")) << made.warnings[2];

  const MadePatchProgram left = MakePatchProgram([&] {
    MakeRequest plain = PlainRequest(inputs);
    plain.musicBeside.there = true;
    plain.textBeside.there = true;
    return plain;
  }());
  ASSERT_EQ(left.warnings.size(), 3u);
  EXPECT_EQ(left.warnings[1], "dist/fix.xm is left from before: the program will play it (give --music, or remove it)");
  EXPECT_EQ(left.warnings[2],
            "dist/fix.txt is left from before: the program will show it instead of its own description (give --text, "
            "or remove it)");
}

TEST(MakePatchProgram, ThePageCarriesTheSideFilesLeftFromBeforeWhereNoneAreGiven) {
  const Inputs inputs;
  const Bytes oldText = Of("an older text");
  const Bytes oldMusic = Of("an older tune");
  MakeRequest request = PlainRequest(inputs);
  request.page = NamedInput{"web.html", inputs.page};
  request.musicBeside = {true, oldMusic};
  request.textBeside = {true, oldText};
  const MadePatchProgram made = MakePatchProgram(request);
  EXPECT_EQ(KindsOf(made), (std::vector<OutputKind>{OutputKind::Page, OutputKind::Program}));
  const Bytes program =
      StampPatchProgram(inputs.program, "form.exe", inputs.ips, "fix.ips", kDate, std::nullopt).bytes;
  EXPECT_EQ(OutputOf(made, OutputKind::Page).bytes,
            CarryInPage(inputs.page, "web.html", program, "fix.exe", {oldText, oldMusic}));

  // Given ones replace them, in the page as beside the program.
  request.music = NamedInput{"tune.xm", inputs.music};
  const MadePatchProgram given = MakePatchProgram(request);
  EXPECT_EQ(OutputOf(given, OutputKind::Page).bytes,
            CarryInPage(inputs.page, "web.html", program, "fix.exe", {oldText, inputs.music}));
}

TEST(MakePatchProgram, RefusesWhatTheProgramCouldNotUseNamingTheInput) {
  const Inputs inputs;
  xmwriter::Module tooMany = BasicModule();
  tooMany.Instruments[0].Samples.assign(17, xmwriter::Sample::Pcm8({1, 2}));
  const struct {
    const char* name;
    Bytes bytes;  // the input the change puts in
    void (*change)(MakeRequest&, const Bytes&);
    const char* says;
  } cases[] = {
      {"a date of another form", {}, [](MakeRequest& r, const Bytes&) { r.date = "9/21/2016 6:16:11"; },
       "\"9/21/2016 6:16:11\" is not a date of the form \"MM/DD/YYYY H:MM:SS\""},
      {"a broken patch", Of(std::string("PATCH\x00\x00\x01\x00\x05xy", 12)),
       [](MakeRequest& r, const Bytes& b) { r.patch = PatchFromIps{{"broken.ips", b}}; },
       "broken.ips: record 1 at offset 5 (0x5) is cut short"},
      {"no picture", Of("not a picture"), [](MakeRequest& r, const Bytes& b) { r.picture = NamedInput{"notes.txt", b}; },
       "notes.txt is not a picture"},
      {"music the program would not play", xmwriter::WriteXm(tooMany),
       [](MakeRequest& r, const Bytes& b) { r.music = NamedInput{"many.xm", b}; },
       "many.xm: the program would not play it: instrument 1 has 17 samples; the player takes at most 16"},
      {"not form.exe", inputs.ips, [](MakeRequest& r, const Bytes& b) { r.program = {"fix.ips", b}; },
       "not a Windows executable"},
      {"not form.html", Of("<html></html>"), [](MakeRequest& r, const Bytes& b) { r.page = NamedInput{"other.html", b}; },
       "other.html is not the page form.html"},
  };
  for (const auto& c : cases) {
    MakeRequest request = PlainRequest(inputs);
    c.change(request, c.bytes);
    EXPECT_NE(RefusalOf([&] { MakePatchProgram(request); }).find(c.says), std::string::npos) << c.name;
  }
}
