#pragma once
// A count with its noun, for pakwright's summaries: "1 record", "2 records".

#include <cstddef>
#include <string>

std::string CountText(std::size_t count, const std::string& thing);
