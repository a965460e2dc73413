#pragma once
// The information text shown in Memo1: the side file's content, or the
// generated description of the patch.

#include <cstdint>
#include <string>

// The text up to its first zero byte: Memo1 shows nothing behind it.
std::string TextUpToFirstZero(const std::string& bytes);

// The six generated lines, each beginning with one space; the last has no
// line end. dateText carries its own three trailing spaces.
std::string GeneratedInfoText(const std::string& dateText, std::uint64_t programSize,
                              const std::string& patchName);
