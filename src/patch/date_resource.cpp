#include "patch/date_resource.h"

#include <algorithm>

namespace {

// Behind the date on its line of the information text.
const std::string kTrailer = "   ";

}  // namespace

std::vector<std::uint8_t> DateResource(const std::string& dateText) {
  std::vector<std::uint8_t> resource(kDateResourceSize, 0);
  const std::string shown = dateText + kTrailer;
  // A longer text loses its end rather than running past the resource.
  std::copy_n(shown.begin(), std::min(shown.size(), kDateResourceSize - 1), resource.begin());
  return resource;
}

std::string DateResourceText(std::span<const std::uint8_t> resource) {
  return std::string(resource.begin(), std::find(resource.begin(), resource.end(), std::uint8_t{0}));
}

std::string DateTextOf(std::span<const std::uint8_t> resource) {
  std::string text = DateResourceText(resource);
  if (text.ends_with(kTrailer)) text.resize(text.size() - kTrailer.size());
  return text;
}
