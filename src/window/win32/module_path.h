#pragma once
// The full path of the program's own executable file.

#include <string>

std::string ModulePath();
