/*
 * Describes the command line to the CLI parser and turns its text into a RenderOptions.
 * AddRenderOptions registers the options with references into the caller's RenderOptions, so that
 * object must outlive the parse that fills it. Values with a range pass through ParseSeconds or
 * ParseVolume inside callbacks, which throw when the text is refused. CheckRenderOptions comes
 * last, because what it tests is known only once the whole line has been parsed.
 */
#include "render_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "render_limits.h"

namespace {

// The whole text has to be a number: for "10s" end stops at the s, and for "" it stays at the
// start, so both are refused. The finite test also turns away "nan" and "inf", which strtod
// accepts. seconds is overwritten even when the result is false, so callers pass a scratch
// variable.
bool ParseSeconds(const std::string& text, double& seconds) {
  char* end = nullptr;
  errno = 0;
  seconds = std::strtod(text.c_str(), &end);
  return errno == 0 && end != text.c_str() && *end == '\0' && std::isfinite(seconds) && seconds > 0.0 &&
         seconds <= kMostRenderSeconds;
}

// Leaves volume untouched on failure. Base 10 makes "0x10" stop at the x and fail, and the range
// is tested on the long before it is narrowed: "64" passes, "65" and "-1" do not.
bool ParseVolume(const std::string& text, int32_t& volume) {
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0' || value < 0 || value > 64) return false;
  volume = static_cast<int32_t>(value);
  return true;
}

}  // namespace

void AddRenderOptions(CLI::App& app, RenderOptions& options) {
  auto formatter = std::make_shared<CLI::Formatter>();
  formatter->label("Usage", "usage");
  formatter->column_width(16);
  app.formatter(formatter);
  app.description(
      "Renders the module as the player sends it to the device: 48000 Hz, 16-bit\n"
      "stereo, in whole blocks of 1024 frames.");
  app.footer(
      "Examples:\n"
      "  xmrender song.xm -o song.wav [--seconds N] [--noloop] [--volume V]\n"
      "  xmrender --info song.xm\n"
      "Without --seconds the song is rendered once, to its end (at most ten\n"
      "minutes); with it, N seconds (rounded up to whole blocks) of the song\n"
      "looping. --noloop stops at the end of the song as a song played without\n"
      "looping does: the player starts no song that ends within its first 16\n"
      "blocks.\n"
      "Exit codes: 0 done, 1 the module cannot be read or loaded, 2 usage.");
  app.set_help_flag("-h,--help", "shows this help");

  app.add_option("song.xm", options.input, "the XM module")->required()->option_text(" ");
  CLI::Option* output =
      app.add_option("-o", options.output, "the WAV file to write (- for standard output)")
          ->option_text("FILE");
  CLI::Option* seconds = app.add_option_function<std::string>(
                                "--seconds",
                                [&options](const std::string& text) {
                                  double value = 0;
                                  if (!ParseSeconds(text, value)) {
                                    // A ValidationError is a CLI::ParseError, so it leaves
                                    // app.parse the same way as the library's own usage errors and
                                    // reaches the same handler.
                                    throw CLI::ValidationError(
                                        "--seconds wants a number of seconds above 0 and up to " +
                                        std::to_string(kMostRenderSeconds) + ", not '" + text + "'");
                                  }
                                  options.seconds = value;
                                },
                                "render N seconds, looping the song")
                             ->option_text("N");
  CLI::Option* noLoop =
      app.add_flag("--noloop", options.noLoop, "stop where a song played without looping stops")->option_text(" ");
  CLI::Option* volume = app.add_option_function<std::string>(
                               "--volume",
                               [&options](const std::string& text) {
                                 int32_t value = 0;
                                 if (!ParseVolume(text, value)) {
                                   throw CLI::ValidationError("--volume wants a whole number from 0 to 64, not '" +
                                                              text + "'");
                                 }
                                 options.volume = value;
                               },
                               "output volume 0..64 (64, the default, is full)")
                            ->option_text("V");
  // Registered last because excludes needs the options it names to exist already. Giving --info
  // with -o, --seconds, --noloop or --volume is then a parse error.
  app.add_flag("--info", options.info, "print the title, channels, orders, patterns, samples")
      ->excludes(output, seconds, noLoop, volume)
      ->option_text(" ");
}

// The -o option cannot simply be marked required, since --info forbids it. An empty name given to
// -o counts as no output too.
void CheckRenderOptions(const RenderOptions& options) {
  if (!options.info && options.output.empty()) throw CLI::RequiredError("no output file given (-o song.wav)", 
                                                                        CLI::ExitCodes::RequiredError);
}
