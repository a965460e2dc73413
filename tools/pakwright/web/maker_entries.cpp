// What the maker page's worker calls: the one maker session of the page
// (maker_session.h), and the names the page and the worker share.
#include <cstdint>
#include <ctime>
#include <string>

#include "program/creation_date.h"
#include "web/maker_session.h"
#include "web/maker_vocabulary.h"

namespace {

MakerSession& Session() {
  static MakerSession session;
  return session;
}

std::string Quoted(const char* name) { return std::string("\"") + name + "\""; }

template <typename Row, std::size_t Rows>
std::string Names(const Row (&rows)[Rows]) {
  std::string list = "[";
  for (std::size_t i = 0; i < Rows; ++i) list += (i > 0 ? "," : "") + Quoted(rows[i].name);
  return list + "]";
}

std::string Options() {
  std::string options = "{";
  for (const MakerOptionRow& row : kMakerOptions) {
    options += (options.size() > 1 ? "," : "") + Quoted(row.name) + ":" + std::to_string(row.option);
  }
  return options + "}";
}

std::string Text(const char* text, std::uint32_t length) { return length == 0 ? std::string() : std::string(text, length); }

}  // namespace

extern "C" {

// The names of the inputs, reports, steps and output kinds by their
// numbers, and the options' bits by their names, as JSON; the page checks
// its own lists against them.
const char* MakerVocabulary() {
  static const std::string vocabulary = "{\"inputs\":" + Names(kMakerInputs) + ",\"reports\":" + Names(kMakerReports) +
                                        ",\"steps\":" + Names(kMakeSteps) + ",\"outputKinds\":" +
                                        Names(kOutputKinds) + ",\"options\":" + Options() + "}";
  return vocabulary.c_str();
}

// The date text make stamps for this local time (month 1..12), e.g. the
// browser's now: the format is the core's.
const char* MakerDateText(int year, int month, int day, int hour, int minute, int second) {
  static std::string text;
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  text = DateText(local);
  return text.c_str();
}

// Room for an input of size bytes named by the UTF-8 name; null when the
// memory cannot be had, or for an input number that is none.
std::uint8_t* MakerReceiveInput(std::uint32_t input, std::uint32_t size, const char* name, std::uint32_t nameLength) {
  if (input >= static_cast<std::uint32_t>(MakerInput::Count)) return nullptr;
  std::uint8_t* room = Session().ReceiveInput(static_cast<MakerInput>(input), size, Text(name, nameLength));
  // An empty file is held too; its room is anywhere.
  static std::uint8_t none;
  return room == nullptr && size == 0 ? &none : room;
}

void MakerDropInput(std::uint32_t input) {
  if (input < static_cast<std::uint32_t>(MakerInput::Count)) Session().DropInput(static_cast<MakerInput>(input));
}

// Runs make (ship 1: the folder to ship; 0: the preview); 1 when it made
// the outputs, 0 when it refused. Everything else arrives as reports.
int MakerMake(std::uint32_t ship, const char* name, std::uint32_t nameLength, const char* date,
              std::uint32_t dateLength, std::uint32_t options) {
  const MakerSettings settings{Text(name, nameLength), Text(date, dateLength), options};
  return Session().Make(settings, ship != 0 ? MakePurpose::Ship : MakePurpose::Preview) ? 1 : 0;
}

}  // extern "C"
