#pragma once
// The creation-date resource of a patch program: kDateResourceSize bytes
// holding the date text ("MM/DD/YYYY H:MM:SS"), three spaces, then zero
// bytes to the end. Its size never changes, so pakwright can rewrite it in
// place; the program shows it, spaces and all, in its information text.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "patch/resource_names.h"

// The resource bytes for a date text (a valid one has 18 or 19
// characters); the last byte always stays zero.
std::vector<std::uint8_t> DateResource(const std::string& dateText);

// What the program shows: the bytes up to the first zero byte, so the
// three spaces are included ("09/21/2016 6:16:11   ").
std::string DateResourceText(std::span<const std::uint8_t> resource);

// The date alone: that text without its three trailing spaces.
std::string DateTextOf(std::span<const std::uint8_t> resource);
