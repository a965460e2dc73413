#pragma once
// The command line of xmrender.

#include <cstdint>
#include <optional>
#include <string>

struct RenderOptions {
  bool info = false;               // --info: describe the module, render nothing
  std::string input;
  std::string output;              // -o
  std::optional<double> seconds;   // --seconds: render this long (whole blocks)
  bool noLoop = false;             // --noloop: stop at the song's end as the player does
  std::optional<int32_t> volume;   // --volume 0..64
};

// Parses argv. On a usage error returns nothing and sets `error`.
std::optional<RenderOptions> ParseRenderOptions(int argc, char** argv, std::string& error);

extern const char* const kRenderUsage;
