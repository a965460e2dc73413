#pragma once
// The command-line tool a test runs, as the shell takes it: this build's
// own, or the one the environment variable names, with whatever runs it
// (the Windows build's under Wine: "wine '/path/pakwright.exe'"). The
// same cases then check both builds.

#include <cstdlib>
#include <string>

inline std::string ToolUnderTest(const char* variable, const std::string& ownBuild) {
  const char* given = std::getenv(variable);
  return given != nullptr && *given != '\0' ? std::string(given) : "'" + ownBuild + "'";
}

// Whether the tool under test is a Windows build, for the few cases that
// only one system can show.
inline bool WindowsToolUnderTest(const char* variable) {
  const char* given = std::getenv(variable);
  return given != nullptr && std::string(given).find(".exe") != std::string::npos;
}
