#pragma once
// What the program's code tells the page while it runs in the page's
// worker: every operation on Form1 and its controls, the notes, the music
// and the patched file, each sent the moment it happens, in order. An
// event has a name the page's script knows it by, bytes (a text or a
// file) and a number.

#include <cstdint>
#include <span>
#include <string_view>

// The program's texts are 8-bit; file names among them come from the page
// as UTF-8 and go back unchanged.
void SendToPage(std::string_view event, std::span<const std::uint8_t> bytes, double number = 0);
void SendTextToPage(std::string_view event, std::string_view text);
void SendNumberToPage(std::string_view event, double number);
