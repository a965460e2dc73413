/*
 * Answers Form1's start-up from the map of files in memory, where a file is found only under its
 * exact name.
 */
#include "window/web/web_form1_system.h"

#include "window/web/instance_data.h"

std::optional<std::string> WebForm1System::ReadWholeFile(const std::string& name) {
  const auto found = files_.files.find(name);
  // An absent file gives nullopt, an empty one an empty string.
  if (found == files_.files.end()) return std::nullopt;
  return std::string(found->second.begin(), found->second.end());
}

std::string WebForm1System::CreationDateText() {
  const auto found = files_.files.find(files_.programPath);
  if (found == files_.files.end()) return {};
  return CreationDateTextOf(found->second);
}
