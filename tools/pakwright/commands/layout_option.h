#pragma once
// --layout, which diff and make --original/--modified share.

#include <CLI/CLI.hpp>

#include "diff/patch_layout.h"

CLI::Option* AddLayoutOption(CLI::App& command, DiffLayout& layout);
