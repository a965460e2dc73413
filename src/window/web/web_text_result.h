#pragma once
// Texts the program hands to the page. A call that makes a text keeps it
// here, and the page reads its bytes (8-bit, as all of the program's texts)
// before the next such call.

#include <string>

void KeepTextForPage(std::string text);
