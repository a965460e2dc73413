#pragma once
// What the tools' command lines share: --version, which prints the
// project's version as CMake sets it, and the same options on every
// system.

#include <string>

#include <CLI/CLI.hpp>

// "pakwright 0.1", as --version prints it.
std::string VersionText(const std::string& tool);

// Adds --version (prints VersionText(tool), exits with 0) and keeps the
// options as on Linux: CLI11 would take a "/x" on Windows for the option
// -x, where the tools take a path.
void SetUpToolCommandLine(CLI::App& app, const std::string& tool);
