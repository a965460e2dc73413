#pragma once
// Where pakwright's own executable lies, as the system tells it: an
// installed copy keeps the page beside it. Its side is
// posix/posix_own_executable.cpp.

#include <filesystem>
#include <optional>

std::optional<std::filesystem::path> OwnExecutablePath();
