#include "render_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

const char* const kRenderUsage =
    "usage: xmrender song.xm -o song.wav [--seconds N] [--noloop] [--volume V]\n"
    "       xmrender --info song.xm\n"
    "\n"
    "Renders the module as the player sends it to the device: 48000 Hz, 16-bit\n"
    "stereo, in whole blocks of 1024 frames.\n"
    "  -o FILE       the WAV file to write (- for standard output)\n"
    "  --seconds N   render N seconds (rounded up to whole blocks), looping the\n"
    "                song; without it the song is rendered once, to its end\n"
    "  --noloop      stop at the end of the song as a song played without looping\n"
    "                does (the player starts no song that ends within its first\n"
    "                16 blocks)\n"
    "  --volume V    output volume 0..64 (64, the default, is full volume)\n"
    "  --info        print the module's title, channels, orders, patterns,\n"
    "                instruments and samples\n";

namespace {

// Longest render accepted: one day of audio.
constexpr double kMaxSeconds = 86400.0;

bool ParseSeconds(const char* text, double& seconds) {
  char* end = nullptr;
  errno = 0;
  seconds = std::strtod(text, &end);
  return errno == 0 && end != text && *end == '\0' && std::isfinite(seconds) && seconds > 0.0 &&
         seconds <= kMaxSeconds;
}

bool ParseVolume(const char* text, int32_t& volume) {
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 0 || value > 64) return false;
  volume = static_cast<int32_t>(value);
  return true;
}

}  // namespace

std::optional<RenderOptions> ParseRenderOptions(int argc, char** argv, std::string& error) {
  RenderOptions options;
  bool outputGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        error = std::string(name) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    if (arg == "--info") {
      options.info = true;
    } else if (arg == "-o") {
      const char* v = value("-o");
      if (v == nullptr) return std::nullopt;
      options.output = v;
      outputGiven = true;
    } else if (arg == "--seconds") {
      const char* v = value("--seconds");
      if (v == nullptr) return std::nullopt;
      double seconds = 0;
      if (!ParseSeconds(v, seconds)) {
        error = "--seconds wants a number of seconds above 0 and up to 86400, not '" +
                std::string(v) + "'";
        return std::nullopt;
      }
      options.seconds = seconds;
    } else if (arg == "--noloop") {
      options.noLoop = true;
    } else if (arg == "--volume") {
      const char* v = value("--volume");
      if (v == nullptr) return std::nullopt;
      int32_t volume = 0;
      if (!ParseVolume(v, volume)) {
        error = "--volume wants a whole number from 0 to 64, not '" + std::string(v) + "'";
        return std::nullopt;
      }
      options.volume = volume;
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option '" + std::string(arg) + "'";
      return std::nullopt;
    } else if (options.input.empty()) {
      options.input = arg;
    } else {
      error = "more than one module given ('" + options.input + "' and '" + std::string(arg) + "')";
      return std::nullopt;
    }
  }
  if (options.input.empty()) {
    error = "no module given";
    return std::nullopt;
  }
  if (options.info) {
    if (outputGiven || options.seconds || options.noLoop || options.volume) {
      error = "--info takes only the module";
      return std::nullopt;
    }
  } else if (!outputGiven || options.output.empty()) {
    error = "no output file given (-o song.wav)";
    return std::nullopt;
  }
  return options;
}
