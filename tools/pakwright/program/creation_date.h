#pragma once
// The creation date each patch program shows in its information text,
// "MM/DD/YYYY H:MM:SS", as the patch maker gives it or as the clock tells
// it. The resource that holds it is patch/date_resource.h's.

#include <ctime>
#include <optional>
#include <string>

// Nothing when the text is a valid date and time; otherwise what is wrong.
std::optional<std::string> DateTextProblem(const std::string& text);

// The local time in that form, e.g. "09/21/2016 6:16:11".
std::string DateText(const std::tm& local);
