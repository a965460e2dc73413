#pragma once
// An input file of the make and html work as the caller read it: its
// bytes, and the name the messages give it (the path the patch maker gave,
// so that they point at the file).

#include <optional>
#include <string>
#include <vector>

#include "patch/byte_view.h"

struct NamedInput {
  std::string name;
  ByteSpan bytes;  // the caller's, for as long as the work runs
};

// An input the caller may not have: nothing when it read no bytes.
inline std::optional<NamedInput> NamedIfRead(const std::string& name, const std::optional<Bytes>& bytes) {
  if (!bytes) return std::nullopt;
  return NamedInput{name, *bytes};
}

// Messages about one input name it first: "song.xm: ...".
inline void AddWarnings(std::vector<std::string>& to, const NamedInput& input,
                        const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) to.push_back(input.name + ": " + warning);
}
