// xmrender as a user runs it: usage errors, modules that fail to load, the
// WAV it writes and the --info report.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tool_under_test.h"
#include "xm_writer.h"

namespace {

namespace fs = std::filesystem;

// Each test builds a small module in memory, writes it to a folder of its own, starts the tool
// through a shell and judges it by exit status, captured text and the bytes of the files it
// leaves. The statuses expected are 0 for success, 1 for a module that cannot be loaded and 2 for
// wrong usage. Expected file sizes are worked out as a 44-byte header plus whole blocks of 1024
// frames at 4 bytes a frame, so a change of block size or sample format alters most of the numbers
// here.
struct Result {
  int status = -1;
  std::string out;  // standard output and error together
};

// Runs xmrender with the arguments (each quoted for the shell): this
// build's, or FORM_XMRENDER_UNDER_TEST.
Result RunXmRender(const std::vector<std::string>& args) {
  std::string command = ToolUnderTest("FORM_XMRENDER_UNDER_TEST", XMRENDER_PATH);
  // Single quotes keep spaces and shell signs in an argument literal, so an argument must not hold
  // a single quote itself.
  for (const std::string& arg : args) command += " '" + arg + "'";
  // popen reads standard output only; without this, error messages would be missing from the
  // captured text.
  command += " 2>&1";
  Result result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  // Appending by count keeps zero bytes, which streamed audio contains. Reading to the end before
  // pclose lets the tool write everything it has.
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  int status = pclose(pipe);
  // A tool killed by a signal has no exit code and gives -1, which matches none of the statuses
  // the tests expect.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

class XmRender : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // files.
    dir_ = fs::temp_directory_path() / ("xmrender_test_" + std::to_string(getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The temporary stream closes at the end of its statement, so the file is complete before the
  // tool is started on it. No bytes give an empty file.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  // Names a file without creating it, so a test can also check that the tool left none there.
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Two orders of a short tune: a looped tone on channel 0.
  static xmwriter::Module Tune(uint8_t rowsPerPattern = 16) {
    xmwriter::Module module;
    module.Name = "cli tune";
    module.Channels = 2;
    // Both orders play pattern 0, so the song has twice rowsPerPattern rows: 32 by default, 2 for
    // Tune(1).
    module.Orders = {0, 0};
    module.Patterns.resize(1);
    module.Patterns[0].Rows = rowsPerPattern;
    std::vector<int16_t> wave;
    for (int i = 0; i < 32; ++i) wave.push_back(static_cast<int16_t>(i < 16 ? 100 : -100));
    xmwriter::Sample tone = xmwriter::Sample::Pcm8(wave);
    tone.LoopType = 1;
    // The loop spans the whole 32-frame square wave, so the tone does not stop after one pass.
    tone.LoopLength = 32;
    module.Instruments.push_back(xmwriter::SingleSampleInstrument(tone));
    module.SetCell(0, 0, 0, {49, 1, 0, 0, 0});
    return module;
  }

  fs::path dir_;
};

// A file that cannot be opened reads as empty, so missing output shows up as a wrong size.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  // Little-endian: bytes 00 EE 02 00 give 238 x 256 + 2 x 65536 = 192000. The top byte is widened
  // first, since shifting 128 or more by 24 would overflow an int. The caller ensures that at + 3
  // is within the data.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

TEST_F(XmRender, UsageErrorsExitWithTwoNamingTheOption) {
  std::string song = Write("tune.xm", xmwriter::WriteXm(Tune()));
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{}, "song.xm is required"},
      {{song}, "no output file given (-o song.wav)"},
      {{song, "-o"}, "-o: 1 required"},
      {{song, "-o", Path("a.wav"), "--volume", "65"}, "--volume wants a whole number from 0 to 64, not '65'"},
      {{song, "-o", Path("a.wav"), "--volume", "x"}, "--volume wants a whole number from 0 to 64, not 'x'"},
      {{song, "-o", Path("a.wav"), "--seconds", "0"}, "--seconds wants a number of seconds above 0 and up to 86400"},
      {{song, "-o", Path("a.wav"), "--seconds", "-3"}, "--seconds"},
      {{song, "-o", Path("a.wav"), "--frobnicate"}, "--frobnicate"},
      {{song, song, "-o", Path("a.wav")}, "not expected: " + song},
      {{"--info", song, "-o", Path("a.wav")}, "excludes"},
  };
  for (const auto& c : cases) {
    Result r = RunXmRender(c.args);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("xmrender: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.says << " in\n" << r.out;
    EXPECT_NE(r.out.find("usage: xmrender"), std::string::npos) << r.out;
  }
  // Checked once after all cases: none of the rejected command lines may have created the output.
  EXPECT_FALSE(fs::exists(Path("a.wav")));

  Result help = RunXmRender({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"-o FILE", "--seconds N", "--noloop", "--volume V", "--info", "Exit codes"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option << " in\n" << help.out;
  }
}

TEST_F(XmRender, ModulesThatFailToLoadExitWithOneAndWriteNothing) {
  xmwriter::Module tooManyChannels = Tune();
  // One more than the largest channel count the expected message names.
  tooManyChannels.Channels = 65;
  const struct {
    std::string song;
    std::string says;
  } cases[] = {
      {Path("missing.xm"), "cannot open"},
      {Write("empty.xm", {}), "not an XM module the player can play (the file is empty)"},
      {Write("channels.xm", xmwriter::WriteXm(tooManyChannels)),
       "not an XM module the player can play (the module has 65 channels; the player takes 1 to 64)"},
  };
  for (const auto& [song, says] : cases) {
    Result r = RunXmRender({song, "-o", Path("out.wav")});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("xmrender: cannot"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(says), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(Path("out.wav")));
    // --info must refuse the same modules with the same status.
    EXPECT_EQ(RunXmRender({"--info", song}).status, 1);
  }
}

TEST_F(XmRender, RendersWholeBlocksOfSixteenBitStereoAt48000) {
  std::string song = Write("tune.xm", xmwriter::WriteXm(Tune()));
  Result r = RunXmRender({song, "-o", Path("out.wav"), "--seconds", "1"});
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<uint8_t> wav = ReadAll(Path("out.wav"));
  const uint32_t blocks = 47;  // 48000 frames rounded up to blocks of 1024
  // 48000 / 1024 is 46.875, hence 47 blocks; with the header that makes 192556 bytes.
  ASSERT_EQ(wav.size(), 44 + blocks * 4096);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  // The RIFF size leaves out its own 8-byte chunk header.
  EXPECT_EQ(U32At(wav, 4), wav.size() - 8);
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(U32At(wav, 24), 48000u);
  EXPECT_EQ(U32At(wav, 28), 192000u);
  EXPECT_EQ(wav[22], 2);   // channels
  EXPECT_EQ(wav[34], 16);  // bits
  EXPECT_EQ(U32At(wav, 40), blocks * 4096);
  bool sound = false;
  for (size_t i = 44; i < wav.size() && !sound; ++i) sound = wav[i] != 0;
  EXPECT_TRUE(sound);

  // Standard output gets the same audio.
  Result streamed = RunXmRender({song, "-o", "-", "--seconds", "1"});
  ASSERT_EQ(streamed.status, 0);
  // Both output streams are captured together, so this also fails if the tool prints a message
  // beside the audio.
  ASSERT_EQ(streamed.out.size(), wav.size());
  // The comparison starts after the header, whose fields may differ between a pipe and a file.
  EXPECT_EQ(streamed.out.substr(44), std::string(wav.begin() + 44, wav.end()));
}

TEST_F(XmRender, VolumeScalesTheOutput) {
  std::string song = Write("tune.xm", xmwriter::WriteXm(Tune()));
  ASSERT_EQ(RunXmRender({song, "-o", Path("full.wav"), "--seconds", "0.1"}).status, 0);
  ASSERT_EQ(RunXmRender({song, "-o", Path("silent.wav"), "--seconds", "0.1", "--volume", "0"}).status, 0);
  std::vector<uint8_t> full = ReadAll(Path("full.wav"));
  std::vector<uint8_t> silent = ReadAll(Path("silent.wav"));
  ASSERT_EQ(full.size(), silent.size());
  // Without sound at the default volume, the silence checked next would prove nothing.
  EXPECT_NE(std::vector<uint8_t>(full.begin() + 44, full.end()), std::vector<uint8_t>(full.size() - 44, 0));
  EXPECT_EQ(std::vector<uint8_t>(silent.begin() + 44, silent.end()), std::vector<uint8_t>(silent.size() - 44, 0));
}

TEST_F(XmRender, PlayedOnceTheSongEndsWhereTheLastRowBegins) {
  // 2 orders x 16 rows at speed 6 and 125 BPM: the last row starts at
  // 31 x 6 x 960 frames, where a song played without looping stops.
  std::string song = Write("tune.xm", xmwriter::WriteXm(Tune()));
  const uint32_t endFrame = 31 * 6 * 960;
  // 178560 / 1024 is 174.375, so 174 blocks are kept.
  const uint32_t blocks = endFrame / 1024;  // the block holding the end is not finished
  Result once = RunXmRender({song, "-o", Path("once.wav")});
  ASSERT_EQ(once.status, 0) << once.out;
  EXPECT_EQ(ReadAll(Path("once.wav")).size(), 44 + blocks * 4096);
  // The song ends after 3.72 seconds, so its end and not the 60-second limit has to stop the
  // rendering.
  Result noLoop = RunXmRender({song, "-o", Path("noloop.wav"), "--noloop", "--seconds", "60"});
  ASSERT_EQ(noLoop.status, 0) << noLoop.out;
  EXPECT_EQ(ReadAll(Path("noloop.wav")), ReadAll(Path("once.wav")));
  // Looping, the song goes on past its end.
  ASSERT_EQ(RunXmRender({song, "-o", Path("loop.wav"), "--seconds", "5"}).status, 0);
  // 5 seconds are 240000 frames, or 234.375 blocks, rounded up to 235 and well past the 174 of one
  // pass.
  EXPECT_EQ(ReadAll(Path("loop.wav")).size(), 44 + 235 * 4096);
}

TEST_F(XmRender, SongEndingWithinTheFirstSixteenBlocksIsNeverStartedWithoutLoop) {
  std::string song = Write("short.xm", xmwriter::WriteXm(Tune(1)));  // 2 rows: ends at 5760 frames
  Result r = RunXmRender({song, "-o", Path("short.wav"), "--noloop"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("never starts it"), std::string::npos) << r.out;
  // The run succeeds, but the file is a bare header without audio.
  EXPECT_EQ(ReadAll(Path("short.wav")).size(), 44u);
  // Played once without --noloop, what was rendered is kept.
  ASSERT_EQ(RunXmRender({song, "-o", Path("once.wav")}).status, 0);
  // The division comes first and drops the fraction: 5760 / 1024 gives 5 blocks, 20480 bytes.
  // Multiplying first would give 23040.
  EXPECT_EQ(ReadAll(Path("once.wav")).size(), 44u + 5760 / 1024 * 4096);
}

TEST_F(XmRender, InfoDescribesTheModule) {
  std::string song = Write("tune.xm", xmwriter::WriteXm(Tune()));
  Result r = RunXmRender({"--info", song});
  ASSERT_EQ(r.status, 0) << r.out;
  // The line ends are part of the match, so a count of 2 cannot pass as the start of 20.
  for (const char* line : {"Title:       cli tune\n", "Channels:    2\n", "Orders:      2 (restart at 0)\n",
                           "Patterns:    1\n", "Instruments: 1\n", "Samples:     1\n",
                           "Periods:     linear\n", "Order table: 0 0\n",
                           "32 frames,  8-bit, volume  64"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
  }
}

}  // namespace
