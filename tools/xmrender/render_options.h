#pragma once
// The command line of xmrender.

#include <cstdint>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

struct RenderOptions {
  bool info = false;               // --info: describe the module, render nothing
  std::string input;
  std::string output;              // -o
  std::optional<double> seconds;   // --seconds: render this long (whole blocks)
  bool noLoop = false;             // --noloop: stop at the song's end as the player does
  std::optional<int32_t> volume;   // --volume 0..64
};

// Adds xmrender's options, the help and its texts to app; parsing fills
// options. Values out of range are usage errors (CLI::ParseError).
void AddRenderOptions(CLI::App& app, RenderOptions& options);

// After parsing, what the options say together: a render needs -o. Throws
// CLI::ParseError.
void CheckRenderOptions(const RenderOptions& options);
