#pragma once
// The text of the about message.

#include <string>

// Five lines joined by "\r\n": who made the program, its version, an empty
// line, the web site and the forum.
std::string AboutText();
