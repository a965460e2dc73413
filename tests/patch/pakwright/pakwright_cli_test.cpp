// The pakwright command as patch makers run it: exit codes, messages, and
// an output file that appears whole or not at all.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "pe_fixture.h"
#include "picture_fixture.h"

namespace fs = std::filesystem;

namespace {

// Two records: a run of four FF at 0x10 (size 0, then length 4 and the value), and the two data
// bytes AA BB at 0x10203. The length 23 is passed because the zero bytes would otherwise end the
// string early: 5 for the header, 8 for the run, 7 for the data and 3 for the marker. "EOF" is a
// separate literal since its E would be read as one more hex digit of \xBB.
const std::string kIps("PATCH\x00\x00\x10\x00\x00\x00\x04\xFF\x01\x02\x03\x00\x02\xAA\xBB" "EOF", 23);

// Each test starts from a fresh folder holding form.exe, fix.ips and art.bmp, the inputs the
// command lines name. Run works inside that folder, so the relative names in arguments come back
// unchanged in the messages. A test that lists Files() must count these three among the expected
// names.
class PakwrightCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("pakwright-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const Bytes program = MakePeFixture().bytes;
    Write("form.exe", std::string(program.begin(), program.end()));
    Write("fix.ips", kIps);
    const Bytes bmp = MakeBmp(318, 224, 24);
    Write("art.bmp", std::string(bmp.begin(), bmp.end()));
  }
  void TearDown() override { fs::remove_all(folder_); }

  void Write(const std::string& name, const std::string& content) {
    std::ofstream(folder_ / name, std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Runs pakwright in the folder; returns its exit code.
  int Run(const std::string& arguments) {
    // PAKWRIGHT_PATH is a macro that must expand to a string literal, as it is joined to the
    // quoted pieces beside it. The arguments go through the shell, which is why a date with a
    // space in it carries its own single quotes.
    const std::string command = "cd '" + folder_.string() + "' && '" PAKWRIGHT_PATH "' " + arguments +
                                " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    out_ = Read("stdout.txt");
    err_ = Read("stderr.txt");
    // Both captures are removed once read, so that Files() shows just what the test and pakwright
    // left in the folder.
    fs::remove(folder_ / "stdout.txt");
    fs::remove(folder_ / "stderr.txt");
    // std::system returns a wait status, from which the exit code has to be extracted. A shell
    // that did not exit normally gives -1, which none of the expectations accept.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
  std::string out_;
  std::string err_;
};

}  // namespace

TEST_F(PakwrightCommand, UsageMistakesExitWithTwo) {
  // Exit code 2 is kept apart from the 1 of a refusal. Some of these lines name files that do not
  // exist, such as a and b, and still must give 2: the arguments are judged before a missing file
  // can matter.
  for (const char* arguments : {"", "frobnicate", "make --program form.exe --ips fix.ips", "make --out x.exe --ips",
                                "make --program form.exe --ips fix.ips --out fix.exe --colour red", "inspect",
                                "inspect a.exe b.exe", "make --program a --program b --ips fix.ips --out fix.exe",
                                "make --program form.exe --ips fix.ips --out fix.exe --picture-fit",
                                "make --program form.exe --ips fix.ips --out fix.exe --picture art.bmp --picture-fit "
                                "--picture-fit"}) {
    EXPECT_EQ(Run(arguments), 2) << arguments;
    EXPECT_NE(err_.find("usage: pakwright make"), std::string::npos) << arguments;
  }
  // Help that was asked for goes to standard output with code 0, while the same text after a
  // mistake goes to standard error.
  EXPECT_EQ(Run("--help"), 0);
  EXPECT_NE(out_.find("usage: pakwright make"), std::string::npos);
}

TEST_F(PakwrightCommand, MakeWritesThePatchProgramAndInspectListsIt) {
  ASSERT_EQ(Run("make --program form.exe --ips fix.ips --out fix.exe --date '09/21/2016 6:16:11' --picture art.bmp"), 0)
      << err_;
  EXPECT_EQ(out_, "fix.exe: 2 records, created 09/21/2016 6:16:11\n");
  const std::string made = Read("fix.exe");
  // The IPS file has to stand unchanged at the very end of the program, directly after four zero
  // bytes.
  EXPECT_TRUE(made.ends_with(std::string(4, '\0') + kIps));
  EXPECT_EQ(Files(), (std::vector<std::string>{"art.bmp", "fix.exe", "fix.ips", "form.exe"}));

  ASSERT_EQ(Run("inspect fix.exe"), 0) << err_;
  EXPECT_NE(out_.find("creation date: 09/21/2016 6:16:11\n"), std::string::npos) << out_;
  // Offsets are printed in hexadecimal, first and last byte inclusive: four bytes from 10 end at
  // 13, two from 10203 end at 10204.
  EXPECT_NE(out_.find("     1      10          13      4  run of FF\n"
                      "     2   10203       10204      2  data\n"),
            std::string::npos)
      << out_;
}

TEST_F(PakwrightCommand, PictureCoversTheBackgroundOrWithPictureFitShowsWhole) {
  // Twice as wide as the background, white: covering fills it, fitting
  // leaves black bars above and below.
  const Bytes png = PngFile(Paint(636, 224, [](int, int) { return Rgba{255, 255, 255}; }));
  Write("wide.png", std::string(png.begin(), png.end()));
  // The pixels begin 40 bytes into the picture, bottom row first, so this is the bottom left
  // corner. A row takes 956 bytes: 318 pixels of 3 bytes make 954, padded to a multiple of four.
  // Adding 956 * 112 thus reaches the left edge of row 112 of 224. Fitted, the 636 x 224 picture
  // shrinks to 318 x 112 and leaves 56 black rows at either end, so the corner is black and the
  // middle white.
  const std::size_t pixelsAt = MakePeFixture().pictureAt + 40;
  const auto bottomLeftAndMiddle = [&] {
    const std::string made = Read("fix.exe");
    return std::string{made.at(pixelsAt), made.at(pixelsAt + 956 * 112)};
  };
  ASSERT_EQ(Run("make --program form.exe --ips fix.ips --out fix.exe --picture wide.png"), 0) << err_;
  EXPECT_EQ(bottomLeftAndMiddle(), "\xFF\xFF");
  ASSERT_EQ(Run("make --program form.exe --ips fix.ips --out fix.exe --picture-fit --picture wide.png"), 0) << err_;
  EXPECT_EQ(bottomLeftAndMiddle(), std::string("\0\xFF", 2));
}

TEST_F(PakwrightCommand, DateDefaultsToNow) {
  ASSERT_EQ(Run("make --program form.exe --ips fix.ips --out fix.exe"), 0) << err_;
  ASSERT_EQ(Run("inspect fix.exe"), 0);
  const std::size_t at = out_.find("creation date: ");
  ASSERT_NE(at, std::string::npos) << out_;
  // The label "creation date: " is 15 characters long; the date runs from there to the end of the
  // line.
  const std::string date = out_.substr(at + 15, out_.find('\n', at) - at - 15);
  EXPECT_NE(date, "09/21/2016 6:16:11") << "the fixture's own date was replaced";
  // The current time cannot be predicted, so just the shape is checked: slashes at 2 and 5 mean a
  // month and a day of two digits each.
  EXPECT_EQ(date[2], '/');
  EXPECT_EQ(date[5], '/');
}

TEST_F(PakwrightCommand, RefusalsExitWithOneAndWriteNothing) {
  // An older output lies in place so that a failed run which truncates or replaces it is noticed.
  Write("fix.exe", "an older patch program");
  // The record claims five bytes of data but just two follow. It starts at offset 5 of the file,
  // right after the header, which is the offset the message must give.
  Write("broken.ips", std::string("PATCH\x00\x00\x01\x00\x05xy", 12));
  Write("notes.txt", "not a picture");
  const struct {
    const char* arguments;
    const char* says;
  } cases[] = {
      {"make --program form.exe --ips broken.ips --out fix.exe", "broken.ips: record 1 at offset 5 (0x5) is cut short"},
      {"make --program form.exe --ips fix.ips --out fix.exe --date '9/21/2016 6:16:11'", "is not a date of the form"},
      {"make --program form.exe --ips fix.ips --out fix.exe --picture notes.txt", "notes.txt is not a picture"},
      {"make --program form.exe --ips fix.ips --out fix.exe --picture missing.bmp", "cannot read missing.bmp"},
      {"make --program fix.ips --ips fix.ips --out fix.exe", "not a Windows executable"},
      {"make --program form.exe --ips fix.ips --out no/such/folder/fix.exe", "cannot write no/such/folder/fix.exe"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.arguments), 1) << c.arguments;
    EXPECT_NE(err_.find(c.says), std::string::npos) << err_;
    EXPECT_NE(err_.find("nothing written"), std::string::npos) << err_;
    EXPECT_EQ(Read("fix.exe"), "an older patch program") << c.arguments;
    EXPECT_EQ(Files(), (std::vector<std::string>{"art.bmp", "broken.ips", "fix.exe", "fix.ips", "form.exe", "notes.txt"}))
        << "no temporary file left: " << c.arguments;
  }
  EXPECT_EQ(Run("inspect form.exe"), 1);
  EXPECT_NE(err_.find("no payload signature"), std::string::npos) << err_;
}

TEST_F(PakwrightCommand, BytesAfterEofAreDroppedWithAWarning) {
  Write("sized.ips", kIps + std::string("\x00\x10\x00", 3));
  ASSERT_EQ(Run("make --program form.exe --ips sized.ips --out fix.exe"), 0) << err_;
  EXPECT_NE(err_.find("warning: sized.ips: 3 bytes after the \"EOF\" marker"), std::string::npos) << err_;
  // Ending in kIps means the three extra bytes were not carried into the program.
  EXPECT_TRUE(Read("fix.exe").ends_with(kIps));
}
