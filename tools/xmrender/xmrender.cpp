// xmrender: renders an XM module through the player's block fill into a
// WAV file, exactly the blocks the program sends to its device, or prints
// what the player made of the module.

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"
#include "console/tool_command_line.h"
#include "console/tool_main.h"
#include "console/utf8_file.h"
#include "console/utf8_path.h"
#include "player/control/loaded_song.h"
#include "player/control/player_entries.h"
#include "player/load/load_refusal.h"
#include "player/output_format.h"
#include "render_options.h"
#include "song_info.h"
#include "wav_file.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// Without --seconds the song is played once; one that never ends (a jump
// back) is cut off here.
constexpr double kOnceLimitSeconds = 600.0;
// A render done within the first second shows no progress at all; after that the line is redrawn
// at most ten times a second.
constexpr auto kProgressDelay = std::chrono::seconds(1);
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

void Fail(const std::string& message) { std::fprintf(stderr, "xmrender: %s\n", message.c_str()); }

// Directories are refused up front because on some systems fopen opens one for reading and only
// the read fails.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::error_code ignored;
  if (std::filesystem::is_directory(PathFromUtf8(path), ignored)) {
    error = "cannot read '" + path + "': " + std::strerror(EISDIR);
    return false;
  }
  std::FILE* file = OpenUtf8(path, "rb");
  if (file == nullptr) {
    error = "cannot open '" + path + "': " + std::strerror(errno);
    return false;
  }
  // In steps, so that a file too large for a module is refused before it
  // is all in memory.
  constexpr size_t kStep = size_t{1} << 20;
  // LoadedSong::Load takes the size as an int32_t, so a longer file could not be passed on without
  // losing bits of its length.
  constexpr size_t kMostBytes = static_cast<size_t>(std::numeric_limits<int32_t>::max());
  bytes.clear();
  for (;;) {
    const size_t have = bytes.size();
    bytes.resize(have + kStep);
    // The buffer grows by a full step, then shrinks to what arrived. A file of 2.5 MiB takes three
    // reads, the last one short, which ends the loop; one of exactly 2 MiB needs a third read that
    // returns 0.
    const size_t got = std::fread(bytes.data() + have, 1, kStep, file);
    bytes.resize(have + got);
    if (got < kStep || bytes.size() > kMostBytes) break;
  }
  const bool failed = std::ferror(file) != 0;
  // Saved before fclose, which may change errno.
  const int reason = errno;
  std::fclose(file);
  if (failed) {
    error = "cannot read '" + path + "': " + std::strerror(reason);
    return false;
  }
  if (bytes.size() > kMostBytes) {
    error = "'" + path + "' is too large for a module";
    return false;
  }
  return true;
}

// Loads the module as PlaySong does, from the whole file in memory.
std::optional<LoadedSong> LoadModule(const std::string& path, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes, error)) return std::nullopt;
  LoadedSong song;
  // The empty test comes first, so Load is not called without bytes, and the refusal is asked for
  // only after Load has failed.
  if (bytes.empty() || !song.Load(bytes.data(), static_cast<int32_t>(bytes.size()))) {
    const std::string reason = bytes.empty() ? "the file is empty" : LoadRefusalText(song.Refusal());
    error = "cannot load '" + path + "': not an XM module the player can play (" + reason + ")";
    return std::nullopt;
  }
  return song;
}

// Draws a single progress line on stderr, over and over, and only when stderr is a terminal, so
// redirected output stays free of it. The destructor blanks 40 columns, and does so only if a line
// was ever drawn.
class Progress {
 public:
  explicit Progress(double totalSeconds) : total_(totalSeconds), enabled_(IsTerminal(stderr)) {}
  ~Progress() {
    if (shown_) std::fprintf(stderr, "\r%40s\r", "");
  }
  void Update(double seconds) {
    if (!enabled_) return;
    auto now = std::chrono::steady_clock::now();
    if (now - start_ < kProgressDelay || now - last_ < kProgressInterval) return;
    last_ = now;
    shown_ = true;
    // A total of 0 stands for a length not known beforehand, as when the song is played to its
    // end.
    if (total_ > 0) {
      std::fprintf(stderr, "\rxmrender: %.1f s of %.1f s", seconds, total_);
    } else {
      std::fprintf(stderr, "\rxmrender: %.1f s", seconds);
    }
    std::fflush(stderr);
  }

 private:
  double total_;
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_{};
};

// Rounds up to whole blocks: at 48000 Hz and 1024 frames a block, 1 second is 46.875 blocks and
// gives 47. The longest accepted length, 86400 seconds, gives 4050000, well within 32 bits.
uint32_t BlocksFor(double seconds) {
  return static_cast<uint32_t>(std::ceil(seconds * kFrameRate / kBlockFrames));
}

// The module is loaded before the output is opened, so one that cannot be played leaves an
// existing output file as it was. Looping and volume are set before the first NextBlock, so they
// hold from the first sample.
int Render(const RenderOptions& options) {
  std::string error;
  std::optional<LoadedSong> song = LoadModule(options.input, error);
  if (!song) {
    Fail(error);
    return kExitFailure;
  }
  // Played once (no --seconds), the song stops at its end as without looping.
  bool once = !options.seconds.has_value();
  song->SetNoLoop(options.noLoop || once);
  if (options.volume) SetSongVolume(song->Player(), *options.volume);

  WavFile wav;
  if (!wav.Open(options.output, kFrameRate, error)) {
    Fail(error);
    return kExitFailure;
  }

  const uint32_t maxBlocks = BlocksFor(once ? kOnceLimitSeconds : *options.seconds);
  // The player starts no song that ends within its pre-fill of 16 blocks, so
  // with --noloop those blocks are held back until the 16th is done.
  std::vector<int16_t> preFill;
  bool ended = false;
  uint32_t blocks = 0;
  Progress progress(once ? 0.0 : *options.seconds);
  for (; blocks < maxBlocks; ++blocks) {
    const int16_t* block = song->NextBlock();
    // A null block is the end of the song; leaving the loop through maxBlocks keeps ended false,
    // and the notes below depend on that difference.
    if (block == nullptr) {
      ended = true;
      break;
    }
    // Holds only for --noloop itself, not for the default single play, which writes a short song
    // in full. Blocks 0 to 15 collect in preFill, the 16th writes them all at once, and later ones
    // go straight to the file.
    bool holdBack = options.noLoop && blocks < kRingBlocks;
    if (holdBack) {
      preFill.insert(preFill.end(), block, block + kBlockSamples);
      if (blocks + 1 == kRingBlocks && !wav.Write(preFill.data(), preFill.size(), error)) break;
    } else if (!wav.Write(block, kBlockSamples, error)) {
      break;
    }
    progress.Update(static_cast<double>(blocks + 1) * kBlockFrames / kFrameRate);
  }
  // A failed Write leaves the loop by the same break as other exits, and the text in error is what
  // tells it apart. This has to come before the tests on blocks, or a failed pre-fill would be
  // written a second time.
  if (!error.empty()) {
    Fail(error);
    wav.Discard();
    return kExitFailure;
  }
  // Fewer than 16 blocks were made, so preFill is still unwritten. If the song ended, it is
  // dropped. If the requested length was short, it is written now: --seconds 0.1 is 4.69 blocks,
  // so 5 are held here.
  if (options.noLoop && blocks < kRingBlocks) {
    if (ended) {
      std::fprintf(stderr,
                   "xmrender: note: the song ends within the player's first %u blocks, so the "
                   "player never starts it; the WAV holds no audio\n",
                   kRingBlocks);
    } else if (!wav.Write(preFill.data(), preFill.size(), error)) {
      Fail(error);
      wav.Discard();
      return kExitFailure;
    }
  }
  if (once && !ended) {
    std::fprintf(stderr,
                 "xmrender: note: the song did not end within %.0f seconds and was cut there "
                 "(--seconds sets the length)\n",
                 kOnceLimitSeconds);
  }
  // On failure nothing more is needed here: a stream still open is closed by the destructor of
  // wav, and a failed close has already been dealt with in Finish.
  if (!wav.Finish(error)) {
    Fail(error);
    return kExitFailure;
  }
  return 0;
}

int Info(const RenderOptions& options) {
  std::string error;
  std::optional<LoadedSong> song = LoadModule(options.input, error);
  if (!song) {
    Fail(error);
    return kExitFailure;
  }
  PrintSongInfo(song->Player(), stdout);
  return 0;
}

}  // namespace

int ToolMain(int argc, char** argv) {
  CLI::App app("", "xmrender");
  RenderOptions options;
  AddRenderOptions(app, options);
  SetUpToolCommandLine(app, "xmrender");
  try {
    app.parse(argc, argv);
    CheckRenderOptions(options);
  } catch (const CLI::Success& help) {
    // Success derives from ParseError, so it has to be caught first; otherwise --help would be
    // reported as a usage error.
    return app.exit(help);
  } catch (const CLI::ParseError& mistake) {
    // Catches both the parser's own errors and those of CheckRenderOptions. The message and the
    // help go to stderr, which keeps standard output free for a WAV.
    Fail(mistake.what());
    std::fputs(app.help().c_str(), stderr);
    return kExitUsage;
  }
  return options.info ? Info(options) : Render(options);
}
