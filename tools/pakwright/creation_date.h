#pragma once
// The creation date each patch program shows in its information text,
// "MM/DD/YYYY H:MM:SS", kept in the 32-byte resource FORM_CREATION_DATE:
// the text, three spaces, then zero bytes.

#include <ctime>
#include <optional>
#include <string>

#include "byte_view.h"

inline constexpr const char* kDateResourceName = "FORM_CREATION_DATE";
inline constexpr std::size_t kDateResourceSize = 32;

// Nothing when the text is a valid date and time; otherwise what is wrong.
std::optional<std::string> DateTextProblem(const std::string& text);

// The local time in that form, e.g. "09/21/2016 6:16:11".
std::string DateText(const std::tm& local);

// The 32 resource bytes for a valid date text.
Bytes DateResource(const std::string& text);

// The text a date resource holds, up to its first zero byte, without the
// three trailing spaces.
std::string DateTextOf(ByteSpan resource);
