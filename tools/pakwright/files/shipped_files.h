#pragma once
// The two files patch programs are made from, which the release ships
// beside pakwright: the program form.exe (make) and the page form.html
// (make --html, html).

#include <string>

// Each: the one given, else the one beside the pakwright executable, else,
// in a build of the source tree (not the release's), the one its win32 or
// web build made. Refuses, saying how to get one, when there is none.
std::string ProgramPath(const std::string& given);
std::string PagePath(const std::string& given);
