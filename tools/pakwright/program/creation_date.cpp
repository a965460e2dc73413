#include "program/creation_date.h"

#include <cctype>
#include <cstdio>

namespace {

bool Digits(const std::string& text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return false;
  for (std::size_t i = at; i < at + count; ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

int Number(const std::string& text, std::size_t at, std::size_t count) {
  return std::stoi(text.substr(at, count));
}

int DaysIn(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<std::string> DateTextProblem(const std::string& text) {
  const std::string form = "\"" + text + "\" is not a date of the form \"MM/DD/YYYY H:MM:SS\"";
  // Hour of one or two digits, without a leading zero.
  const std::size_t hourDigits = text.size() == 18 ? 1 : 2;
  if ((text.size() != 18 && text.size() != 19) || !Digits(text, 0, 2) || text[2] != '/' || !Digits(text, 3, 2) ||
      text[5] != '/' || !Digits(text, 6, 4) || text[10] != ' ' || !Digits(text, 11, hourDigits)) {
    return form;
  }
  const std::size_t minutes = 11 + hourDigits + 1;
  if (text[minutes - 1] != ':' || !Digits(text, minutes, 2) || text[minutes + 2] != ':' ||
      !Digits(text, minutes + 3, 2)) {
    return form;
  }
  const int month = Number(text, 0, 2), day = Number(text, 3, 2), year = Number(text, 6, 4);
  const int hour = Number(text, 11, hourDigits);
  if (month < 1 || month > 12) return form + " (month " + text.substr(0, 2) + ")";
  if (day < 1 || day > DaysIn(month, year)) return form + " (day " + text.substr(3, 2) + ")";
  if (hourDigits == 2 && text[11] == '0') return form + " (the hour has no leading zero)";
  if (hour > 23) return form + " (hour " + std::to_string(hour) + ")";
  if (Number(text, minutes, 2) > 59) return form + " (minutes " + text.substr(minutes, 2) + ")";
  if (Number(text, minutes + 3, 2) > 59) return form + " (seconds " + text.substr(minutes + 3, 2) + ")";
  return std::nullopt;
}

std::string DateText(const std::tm& local) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}
