#pragma once
// The version of the tools: the project's, as CMake sets it.

#include <string>

#include <CLI/CLI.hpp>

// "pakwright 0.1", as --version prints it.
std::string VersionText(const std::string& tool);

// --version: prints VersionText(tool) and exits with 0.
void AddVersionFlag(CLI::App& app, const std::string& tool);
