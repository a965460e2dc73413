#pragma once
// The music a patch program plays: the module is loaded the way the
// program loads it, by the player's own loader, so pakwright and the page
// turn down exactly what the program would not play.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct SongCheck {
  // Why the program would not play the module; nothing when it would.
  std::optional<std::string> refusal;
  // Whether it begins as XM modules do; the player does not look.
  bool beginsAsXm = false;
  // Refused, and without the XM beginning: most likely another kind of file.
  bool notAnXmModule = false;
  // What loads but is probably not what the patch maker meant.
  std::vector<std::string> warnings;
  std::string title;  // as the player keeps it
  std::uint32_t channels = 0;
};

// The player's own load of the module in memory, on a player of its own,
// as the program's start-up hands it over.
SongCheck CheckSong(std::span<const std::uint8_t> module);

// What the tools that take modules from people say of one the program
// would not play (check.refusal set): its name and the refusal.
std::string MusicRefusalText(const std::string& moduleName, const SongCheck& check);
