#pragma once
// UTF-8, as the tools hold text, and UTF-16, as the Windows API takes it.
// A sequence that is not valid in one becomes U+FFFD in the other.

#include <string>
#include <string_view>

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
