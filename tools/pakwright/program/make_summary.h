#pragma once
// What make tells of its work once it is done, one line per output, e.g.
// "dist/fix.exe: 2 records, created 12/22/2026 11:07:58": the command line
// prints them, the maker's page shows them.

#include <string>
#include <vector>

#include "program/make_patch_program.h"

std::vector<std::string> MadeSummary(const MakeRequest& request, const MadePatchProgram& made);
