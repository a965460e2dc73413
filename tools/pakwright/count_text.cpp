/*
 * Only a count of exactly 1 drops the "s": zero gives "0 records".
 */
#include "count_text.h"

std::string CountText(std::size_t count, const std::string& thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}
