#pragma once
// The cases of the diff's benchmark, made from a fixed seed: 12-16 MB
// files with the kinds of edit pakwright diff meets (text edits, scattered
// bytes, fills, random blocks, close changes, growth, all mixed). The page's
// benchmark makes a patch program of one of them in the maker's page.

#include <cstdint>
#include <vector>

struct Case {
  const char* name;
  std::vector<std::uint8_t> original;
  std::vector<std::uint8_t> modified;
};

std::vector<Case> MakeCases();
